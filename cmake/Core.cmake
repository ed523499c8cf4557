# The core: no Qt, plain C++20 and the standard library; the window, the converter and the web
# page all build on it. One list per folder, so that a new file lands beside its neighbours.
set(TAMRILO_CORE_IMAGE
  image/ImageStore.cpp
  image/Memo.cpp
  image/PcxReader.cpp
  image/PcxFile.cpp)
set(TAMRILO_CORE_CODEGEN
  codegen/GPrint.cpp
  codegen/OutputForm.cpp)
set(TAMRILO_CORE_PREVIEW
  preview/PreviewPainter.cpp
  preview/RgbaCanvas.cpp)
set(TAMRILO_CORE_IMPORT
  import/AreaScaler.cpp
  import/BmpDecoder.cpp
  import/Classify.cpp
  import/DecoderReasons.cpp
  import/Dither.cpp
  import/GifDecoder.cpp
  import/ImageLibraries.cpp
  import/Import.cpp
  import/JpegDecoder.cpp
  import/NetpbmDecoder.cpp
  import/PcxColourDecoder.cpp
  import/PcxWriter.cpp
  import/PngDecoder.cpp)
set(TAMRILO_CORE_SCREEN
  screen/Screen.cpp)
set(TAMRILO_CORE_OUTPUT
  output/AtomicFile.cpp
  output/SameFile.cpp)
set(TAMRILO_CORE_LOAD)
set(TAMRILO_CORE_SERIAL)

add_library(tamrilo_core STATIC
  ${TAMRILO_CORE_IMAGE}
  ${TAMRILO_CORE_CODEGEN}
  ${TAMRILO_CORE_PREVIEW}
  ${TAMRILO_CORE_IMPORT}
  ${TAMRILO_CORE_SCREEN}
  ${TAMRILO_CORE_OUTPUT}
  ${TAMRILO_CORE_LOAD}
  ${TAMRILO_CORE_SERIAL})
target_include_directories(tamrilo_core PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/generated)
tamrilo_warnings(tamrilo_core)
