// GIF through Debian's giflib, loaded when the first GIF file arrives: the first frame on the
// picture's screen, row by row, transparent points and the screen around the frame light.
#include "import/Decoder.h"

#if TAMRILO_HAVE_GIF

#include <gif_lib.h>

#include <vector>

#include "import/ImageLibraries.h"

namespace tamrilo {

namespace {

// Reads the records of a GIF up to the first image, turns its palette into a table of 256 shades
// and hands the frame's rows to the sink at their place on the screen. decodeGif() opens the data
// through onRead() and closes the handle however readFirstFrame() ended. Failures go to the sink
// as text, so neither function returns a result. Later frames are not read. A build without giflib
// only reports that GIF is not supported.
struct GifApi {
    decltype(&DGifOpen) open;
    decltype(&DGifCloseFile) close;
    decltype(&DGifGetRecordType) getRecordType;
    decltype(&DGifGetImageDesc) getImageDesc;
    decltype(&DGifGetLine) getLine;
    decltype(&DGifGetExtension) getExtension;
    decltype(&DGifGetExtensionNext) getExtensionNext;
    decltype(&GifErrorString) errorString;
    std::string error;
};

const GifApi& api() {
    static const GifApi a = [] {
        GifApi p{};
        SharedLibrary lib("libgif.so.7", "giflib", "libgif7");
        lib.bind(p.open, "DGifOpen")
            .bind(p.close, "DGifCloseFile")
            .bind(p.getRecordType, "DGifGetRecordType")
            .bind(p.getImageDesc, "DGifGetImageDesc")
            .bind(p.getLine, "DGifGetLine")
            .bind(p.getExtension, "DGifGetExtension")
            .bind(p.getExtensionNext, "DGifGetExtensionNext")
            .bind(p.errorString, "GifErrorString");
        p.error = lib.error();
        return p;
    }();
    return a;
}

// UserData is the MemoryInput given to open. At the end of the data fewer bytes than asked for are
// returned, finally 0, which giflib takes as a read error.
int onRead(GifFileType* gif, GifByteType* out, int length) {
    return static_cast<int>(
        static_cast<MemoryInput*>(gif->UserData)->read(out, static_cast<std::size_t>(length)));
}

// giflib has no text for a code it does not know and returns null; the number is shown instead.
std::string reasonOf(const GifApi& a, int code) {
    const char* text = a.errorString(code);
    return text != nullptr ? text : "Fehler " + std::to_string(code);
}

void readFirstFrame(const GifApi& a, GifFileType* gif, RowSink& sink) {
    // -1 stands for no transparent colour; palette indexes are 0 to 255.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (a.getRecordType(gif, &type) == GIF_ERROR) {
            sink.fail(reasonOf(a, gif->Error));
            return;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            sink.fail("die Datei enthält kein Bild");
            return;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (a.getExtension(gif, &code, &block) == GIF_ERROR) {
                sink.fail(reasonOf(a, gif->Error));
                return;
            }
            // The graphic control block names the transparent colour of the next frame.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                // block[0] is the length, bit 0 of block[1] tells whether a transparent colour is
                // given, and block[4] is its index. The bytes 4, 1, 10, 0, 5 give 5; with 0 in
                // second place the result is -1 again, so the last such block before the image
                // counts.
                transparent = (block[1] & 1) ? block[4] : -1;
            }
            // The remaining blocks must be read to the end, marked by null, or the next record
            // type would be taken from the middle of the extension.
            while (block != nullptr) {
                if (a.getExtensionNext(gif, &block) == GIF_ERROR) {
                    sink.fail(reasonOf(a, gif->Error));
                    return;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (a.getImageDesc(gif) == GIF_ERROR) {
            sink.fail(reasonOf(a, gif->Error));
            return;
        }
        break;
    }
    const GifImageDesc& frame = gif->Image;
    // A screen side of 0 is replaced by the frame's own.
    const std::uint32_t width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
    const std::uint32_t height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
    if (!sink.start(width, height)) {
        return;
    }
    // The frame's own palette goes before the one of the whole file.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    Shade grey[256];
    // All 256 entries are filled, even past a short palette or without one, so that no pixel byte
    // can index outside the table.
    for (int k = 0; k < 256; ++k) {
        if (map != nullptr && k < map->ColorCount) {
            const GifColorType& c = map->Colors[k];
            grey[k] = shadeOfRgb(c.Red, c.Green, c.Blue);
        } else {
            grey[k] = {0.0f, 0.0f};
        }
    }
    // Comes after the loop, because it replaces the shade from the palette.
    if (transparent >= 0) {
        grey[transparent] = kWhite;
    }
    if (frame.Width <= 0 || frame.Height <= 0) {
        return;  // an empty frame leaves the screen light
    }
    const auto frameWidth = static_cast<std::uint32_t>(frame.Width);
    std::vector<GifPixelType> line(frameWidth);
    std::vector<Shade> row(frameWidth);
    // Interlaced frames send every eighth row first, then the rows between.
    static constexpr int kStart[] = {0, 4, 2, 1};
    // For a frame of 10 rows the passes bring 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The
    // sink therefore does not get the rows of such a frame in ascending order.
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStart[pass] : 0;
        const int step = frame.Interlace ? kStep[pass] : 1;
        for (int r = start; r < frame.Height; r += step) {
            // Each row is read, even one that falls outside the screen, since the compressed data
            // can only be unpacked in sequence.
            if (a.getLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                sink.fail(reasonOf(a, gif->Error));
                return;
            }
            for (std::uint32_t x = 0; x < frameWidth; ++x) {
                row[x] = grey[line[x]];
            }
            const std::int64_t y = std::int64_t{frame.Top} + r;
            if (y >= 0 && y < height && frame.Left >= 0 &&
                static_cast<std::uint32_t>(frame.Left) < width) {
                // Cut at the right edge: on a screen of 100 columns, a frame of 20 at column 90
                // gives 10 points. The test above keeps the subtraction from wrapping.
                const std::uint32_t count = std::min<std::uint32_t>(
                    frameWidth, width - static_cast<std::uint32_t>(frame.Left));
                sink.addRow(static_cast<std::uint32_t>(y), row.data(), count,
                            static_cast<std::uint32_t>(frame.Left));
            }
        }
    }
}

}  // namespace

void decodeGif(Bytes data, RowSink& sink) {
    const GifApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    // giflib keeps the address of src, so src must live until the handle is closed.
    MemoryInput src{data};
    int error = 0;
    GifFileType* gif = a.open(&src, onRead, &error);
    if (gif == nullptr) {
        sink.fail(reasonOf(a, error));
        return;
    }
    readFirstFrame(a, gif, sink);
    // Needed after a failed read too, as it frees what giflib allocated; its own error code is not
    // looked at.
    a.close(gif, &error);
}

}  // namespace tamrilo

#else

namespace tamrilo {

void decodeGif(Bytes, RowSink& sink) {
    sink.fail(notBuilt("GIF", "giflib"));
}

}  // namespace tamrilo

#endif
