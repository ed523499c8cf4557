# The web page's picture libraries: the converter's, built for WebAssembly from Debian's source
# packages by scripts/build-wasm-libs.sh (once per machine, cached) and linked statically.
# TAMRILO_WASM_LIBS_DIR names a folder built before (include/ and lib/).
set(TAMRILO_WASM_LIBS_DIR "" CACHE PATH "The web page's picture libraries, built before")
if(NOT TAMRILO_WASM_LIBS_DIR)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-wasm-libs.sh
    OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Die Bildbibliotheken der Webseite lassen sich nicht bauen (scripts/build-wasm-libs.sh)")
  endif()
  set(TAMRILO_WASM_LIBS_DIR ${libs} CACHE PATH "The web page's picture libraries, built before" FORCE)
endif()
file(READ ${TAMRILO_WASM_LIBS_DIR}/versions TAMRILO_WASM_LIBS_VERSIONS)
string(REPLACE "\n" " " TAMRILO_WASM_LIBS_VERSIONS "${TAMRILO_WASM_LIBS_VERSIONS}")
message(STATUS "Picture libraries of the web page: ${TAMRILO_WASM_LIBS_VERSIONS}")
list(APPEND CMAKE_REQUIRED_INCLUDES ${TAMRILO_WASM_LIBS_DIR}/include)
# Little CMS's header uses `register`, which clang refuses in C++17, unless told not to.
list(APPEND CMAKE_REQUIRED_DEFINITIONS -DCMS_NO_REGISTER_KEYWORD=1)
target_compile_definitions(tamrilo_core PRIVATE CMS_NO_REGISTER_KEYWORD=1)
target_include_directories(tamrilo_core SYSTEM PRIVATE ${TAMRILO_WASM_LIBS_DIR}/include)
# libpng needs zlib, so zlib comes last.
foreach(lib png16 jpeg gif lcms2 z)
  target_link_libraries(tamrilo_core PUBLIC ${TAMRILO_WASM_LIBS_DIR}/lib/lib${lib}.a)
endforeach()
