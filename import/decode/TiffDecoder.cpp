// TIFF through Debian's libtiff, loaded when the first TIFF file arrives: the first page, any
// depth from 1 to 16 bits, grey, palette, RGB, CMYK and the other layouts libtiff turns into
// RGBA, a strip (or a row of tiles) at a time.
#include "import/decode/Decoder.h"

#if TAMRILO_HAVE_TIFF

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "import/decode/ImageLibraries.h"

namespace tamrilo {

namespace {

struct TiffApi {
    SharedLibrary lib{"libtiff.so.6", "libtiff", "libtiff6"};
    decltype(&TIFFOpenOptionsAlloc) optionsAlloc = lib.function("TIFFOpenOptionsAlloc");
    decltype(&TIFFOpenOptionsFree) optionsFree = lib.function("TIFFOpenOptionsFree");
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) setMaxAlloc =
        lib.function("TIFFOpenOptionsSetMaxSingleMemAlloc");
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) setErrorHandler =
        lib.function("TIFFOpenOptionsSetErrorHandlerExtR");
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) setWarningHandler =
        lib.function("TIFFOpenOptionsSetWarningHandlerExtR");
    decltype(&TIFFClientOpenExt) clientOpen = lib.function("TIFFClientOpenExt");
    decltype(&TIFFClose) close = lib.function("TIFFClose");
    decltype(&TIFFGetField) getField = lib.function("TIFFGetField");
    decltype(&TIFFIsTiled) isTiled = lib.function("TIFFIsTiled");
    decltype(&TIFFRGBAImageOK) imageOk = lib.function("TIFFRGBAImageOK");
    decltype(&TIFFRGBAImageBegin) imageBegin = lib.function("TIFFRGBAImageBegin");
    decltype(&TIFFRGBAImageGet) imageGet = lib.function("TIFFRGBAImageGet");
    decltype(&TIFFRGBAImageEnd) imageEnd = lib.function("TIFFRGBAImageEnd");
    std::string error = lib.error();
};

const TiffApi& api() {
    static const TiffApi a{};
    return a;
}

struct Input {
    Bytes data;
    toff_t pos = 0;
    std::string reason;  // libtiff's first error
};

tmsize_t onRead(thandle_t h, void* out, tmsize_t length) {
    auto* in = static_cast<Input*>(h);
    if (length <= 0 || in->pos >= in->data.size()) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length),
                                   static_cast<std::size_t>(in->data.size() - in->pos));
    std::memcpy(out, in->data.data() + in->pos, n);
    in->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t onWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t onSeek(thandle_t h, toff_t offset, int whence) {
    auto* in = static_cast<Input*>(h);
    const toff_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->data.size() : 0;
    in->pos = base + offset;
    return in->pos;
}

int onClose(thandle_t) {
    return 0;
}

toff_t onSize(thandle_t h) {
    return static_cast<Input*>(h)->data.size();
}

int onMap(thandle_t, void**, toff_t*) {
    return 0;
}

void onUnmap(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* in = static_cast<Input*>(user);
    if (in->reason.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        in->reason = std::string("libtiff meldet: ") + text;
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // a TIFF with tags libtiff does not know is still a picture
}

void readPage(const TiffApi& a, TIFF* tif, Input& in, RowSink& sink) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    a.getField(tif, TIFFTAG_IMAGEWIDTH, &width);
    a.getField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::uint16_t photometric = 0;
    a.getField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::uint32_t iccLength = 0;
    void* icc = nullptr;
    // libtiff gives RGBA: a profile fits those samples only when the file holds RGB.
    if (photometric == PHOTOMETRIC_RGB && a.getField(tif, TIFFTAG_ICCPROFILE, &iccLength, &icc) &&
        icc != nullptr) {
        sink.useProfile({static_cast<const std::uint8_t*>(icc), iccLength});
    }
    // The file is a TIFF structure itself: its first directory holds the orientation.
    sink.useExif(in.data);
    if (!sink.start(width, height)) {
        return;
    }
    char why[1024] = {};
    if (a.imageOk(tif, why) == 0) {
        sink.fail(in.reason.empty() ? std::string("libtiff liest diese Art TIFF nicht: ") + why
                                    : in.reason);
        return;
    }
    // As many rows at once as libtiff decodes together, so that no strip is decoded twice.
    std::uint32_t chunk = 0;
    if (a.isTiled(tif) != 0) {
        a.getField(tif, TIFFTAG_TILELENGTH, &chunk);
    } else if (a.getField(tif, TIFFTAG_ROWSPERSTRIP, &chunk) == 0) {
        chunk = height;
    }
    chunk = std::clamp<std::uint32_t>(chunk, 1, height);
    const std::uint64_t bytes = std::uint64_t{4} * width * chunk;
    if (bytes > memoryBudget(in.data.size()) / 2) {
        sink.refuse(std::to_string(chunk) + " Zeilen am Stück zu " + std::to_string(width) +
                    " Punkten bräuchten " + std::to_string(bytes >> 20) +
                    " MiB Speicher, erlaubt sind " +
                    std::to_string(memoryBudget(in.data.size()) / 2 >> 20) + " MiB");
        return;
    }
    TIFFRGBAImage image{};
    if (a.imageBegin(&image, tif, 1, why) == 0) {
        sink.fail(in.reason.empty() ? std::string(why) : in.reason);
        return;
    }
    // The orientation is the sink's, from the tag: libtiff is to leave the rows as stored.
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.orientation = ORIENTATION_TOPLEFT;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * chunk);
    std::vector<Shade> grey(width);
    for (std::uint32_t y = 0; y < height && !sink.stopped(); y += chunk) {
        const std::uint32_t rows = std::min(chunk, height - y);
        image.row_offset = static_cast<int>(y);
        image.col_offset = 0;
        if (a.imageGet(&image, raster.data(), width, rows) == 0) {
            sink.fail(in.reason.empty() ? "die Bilddaten sind beschädigt" : in.reason);
            break;
        }
        for (std::uint32_t r = 0; r < rows && !sink.stopped(); ++r) {
            // ABGR words, red in the lowest byte: the bytes lie as RGBA in memory.
            auto* rgba = reinterpret_cast<std::uint8_t*>(&raster[std::size_t{width} * r]);
            sink.toGrey(rgba, width, Samples::Rgba, 1, grey.data());
            sink.addRow(y + r, grey.data(), width);
        }
    }
    a.imageEnd(&image);
}

}  // namespace

void decodeTiff(Bytes data, RowSink& sink) {
    const TiffApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    Input in;
    in.data = data;
    TIFFOpenOptions* options = a.optionsAlloc();
    if (options == nullptr) {
        sink.fail("libtiff hat keinen Speicher");
        return;
    }
    a.setMaxAlloc(options, static_cast<tmsize_t>(memoryBudget(data.size()) / 2));
    a.setErrorHandler(options, onError, &in);
    a.setWarningHandler(options, onWarning, &in);
    TIFF* tif = a.clientOpen("TIFF", "rm", &in, onRead, onWrite, onSeek, onClose, onSize, onMap,
                             onUnmap, options);
    a.optionsFree(options);
    if (tif == nullptr) {
        sink.fail(in.reason.empty() ? "der Aufbau der Datei ist beschädigt" : in.reason);
        return;
    }
    readPage(a, tif, in, sink);
    a.close(tif);
}

}  // namespace tamrilo

#else

namespace tamrilo {

void decodeTiff(Bytes, RowSink& sink) {
    sink.fail(notBuilt("TIFF", "libtiff"));
}

}  // namespace tamrilo

#endif
