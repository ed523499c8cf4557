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
  import/Import.cpp
  import/KeptPicture.cpp
  import/PipedRows.cpp)
set(TAMRILO_CORE_IMPORT_DECODE
  import/decode/BmpDecoder.cpp
  import/decode/Classify.cpp
  import/decode/ColourProfile.cpp
  import/decode/DecoderReasons.cpp
  import/decode/Exif.cpp
  import/decode/Formats.cpp
  import/decode/GifDecoder.cpp
  import/decode/HeaderSize.cpp
  import/decode/HeifDecoder.cpp
  import/decode/ImageLibraries.cpp
  import/decode/JpegDecoder.cpp
  import/decode/JpegMarkers.cpp
  import/decode/NetpbmDecoder.cpp
  import/decode/PcxColourDecoder.cpp
  import/decode/PngDecoder.cpp
  import/decode/RgbaStrips.cpp
  import/decode/RowColour.cpp
  import/decode/RowPipe.cpp
  import/decode/TiffDecoder.cpp
  import/decode/WebpDecoder.cpp)
set(TAMRILO_CORE_IMPORT_TONE
  import/tone/Shade.cpp
  import/tone/ToneControls.cpp)
set(TAMRILO_CORE_IMPORT_RENDER
  import/render/AreaScaler.cpp
  import/render/Dither.cpp
  import/render/EvenDiffusion.cpp
  import/render/FitArea.cpp
  import/render/OptimisedHalftone.cpp
  import/render/Orientation.cpp
  import/render/PcxWriter.cpp
  import/render/RowSpread.cpp
  import/render/SeenBlur.cpp)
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
  list(REMOVE_ITEM TAMRILO_CORE_IMPORT_DECODE import/decode/ImageLibraries.cpp)
  list(APPEND TAMRILO_CORE_IMPORT_DECODE import/decode/LinkedLibraries.cpp)
endif()

add_library(tamrilo_core STATIC
  ${TAMRILO_CORE_MACHINE}
  ${TAMRILO_CORE_IMAGE}
  ${TAMRILO_CORE_CODEGEN}
  ${TAMRILO_CORE_PREVIEW}
  ${TAMRILO_CORE_IMPORT}
  ${TAMRILO_CORE_IMPORT_DECODE}
  ${TAMRILO_CORE_IMPORT_TONE}
  ${TAMRILO_CORE_IMPORT_RENDER}
  ${TAMRILO_CORE_SCREEN}
  ${TAMRILO_CORE_OUTPUT}
  ${TAMRILO_CORE_LOAD}
  ${TAMRILO_CORE_SERIAL})
target_include_directories(tamrilo_core PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/generated)
tamrilo_warnings(tamrilo_core)
