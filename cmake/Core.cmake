# The core: no Qt, plain C++20 and the standard library; the window, the converter and the web
# page all build on it. One list per folder, so that a new file lands beside its neighbours.
set(TAMRILO_CORE_MACHINE
  machine/Machine.cpp)
set(TAMRILO_CORE_IMAGE
  image/Failure.cpp
  image/ImageStore.cpp
  image/LineText.cpp
  image/PcxReader.cpp
  image/PcxFile.cpp
  image/ShownText.cpp)
set(TAMRILO_CORE_CODEGEN
  codegen/GPrint.cpp
  codegen/OutputForm.cpp)
set(TAMRILO_CORE_PREVIEW
  preview/PreviewPainter.cpp
  preview/RgbaCanvas.cpp)
set(TAMRILO_CORE_IMPORT
  import/AreaScaler.cpp
  import/FitArea.cpp
  import/Formats.cpp
  import/HeaderSize.cpp
  import/HeifDecoder.cpp
  import/TiffDecoder.cpp
  import/WebpDecoder.cpp
  import/BmpDecoder.cpp
  import/Classify.cpp
  import/ColourProfile.cpp
  import/DecoderReasons.cpp
  import/Dither.cpp
  import/EvenDiffusion.cpp
  import/Exif.cpp
  import/GifDecoder.cpp
  import/ImageLibraries.cpp
  import/Import.cpp
  import/KeptPicture.cpp
  import/JpegDecoder.cpp
  import/JpegMarkers.cpp
  import/NetpbmDecoder.cpp
  import/OptimisedHalftone.cpp
  import/Orientation.cpp
  import/PcxColourDecoder.cpp
  import/PcxWriter.cpp
  import/PngDecoder.cpp
  import/RgbaStrips.cpp
  import/RowColour.cpp
  import/RowSpread.cpp
  import/SeenBlur.cpp
  import/Shade.cpp
  import/ToneControls.cpp)
set(TAMRILO_CORE_SCREEN
  screen/Screen.cpp
  screen/ShownLines.cpp)
set(TAMRILO_CORE_OUTPUT
  output/AtomicFile.cpp
  output/OutputFile.cpp
  output/SameFile.cpp)
set(TAMRILO_CORE_LOAD
  load/Load.cpp
  load/BasicLines.cpp)
set(TAMRILO_CORE_SERIAL
  serial/SendSettings.cpp
  serial/Outgoing.cpp)
# The web page reaches the port through the browser; the system's ports are for the others.
if(NOT EMSCRIPTEN)
  list(APPEND TAMRILO_CORE_SERIAL
    serial/LineSender.cpp
    serial/SerialDevices.cpp
    serial/SerialPort.cpp)
endif()
# The web page has no shared libraries: the picture libraries are linked into it.
if(EMSCRIPTEN)
  list(REMOVE_ITEM TAMRILO_CORE_IMPORT import/ImageLibraries.cpp)
  list(APPEND TAMRILO_CORE_IMPORT import/LinkedLibraries.cpp)
endif()

add_library(tamrilo_core STATIC
  ${TAMRILO_CORE_MACHINE}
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
