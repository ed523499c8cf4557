// GIF through Debian's giflib, loaded when the first GIF file arrives: the first frame on the
// picture's screen, row by row, transparent points and the screen around the frame light.
#include "import/decode/Decoder.h"

#if TAMRILO_HAVE_GIF

#include <gif_lib.h>

#include <vector>

#include "import/decode/CheckBeside.h"
#include "import/decode/DecoderReasons.h"
#include "import/decode/ImageLibraries.h"

namespace tamrilo {

namespace {

struct GifApi {
    SharedLibrary lib{"libgif.so.7", "giflib", "libgif7"};
    decltype(&DGifOpen) open = lib.function("DGifOpen");
    decltype(&DGifCloseFile) close = lib.function("DGifCloseFile");
    decltype(&DGifGetRecordType) getRecordType = lib.function("DGifGetRecordType");
    decltype(&DGifGetImageDesc) getImageDesc = lib.function("DGifGetImageDesc");
    decltype(&DGifGetLine) getLine = lib.function("DGifGetLine");
    decltype(&DGifGetExtension) getExtension = lib.function("DGifGetExtension");
    decltype(&DGifGetExtensionNext) getExtensionNext = lib.function("DGifGetExtensionNext");
    decltype(&GifErrorString) errorString = lib.function("GifErrorString");
    std::string error = lib.error();
};

const GifApi& api() {
    static const GifApi a{};
    return a;
}

// The file as giflib reads it, and whether a read came up short: giflib gives the same code
// for the file's end and for data it refuses.
// The clear codes are counted beside the decoding: once they are too many, the file gives no
// more bytes.
struct GifInput {
    MemoryInput in;
    bool cameShort = false;
    CheckBeside clearCount;
};

int onRead(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    if (input->clearCount.over()) {
        return 0;
    }
    const std::size_t n = input->in.read(out, static_cast<std::size_t>(length));
    input->cameShort = input->cameShort || n < static_cast<std::size_t>(length);
    return static_cast<int>(n);
}

// Each clear code makes giflib reset its whole table (4096 entries) and gives no point: one
// costs about as much as decoding 48 points. The work of the points to decode and of the
// clear codes together stays within what the point limit allows and a quarter more, so that
// any GIF keeps two seconds. Encoders clear when the table is full, or every two codes at
// most when they store a picture of four colours unpacked, which a picture of some two million
// points may still do (with 256 colours, every 254 codes: any size).
constexpr std::uint64_t kClearCost = 48;
constexpr std::uint64_t kMostGifWork = kMaxImportPoints + kMaxImportPoints / 4;

// The clear codes in a frame's LZW data (from its first sub-block at pos, codes of
// minSize + 1 bits at first), counted as giflib reads the codes, up to the end code or the
// end of the data; stops once more than `most` are counted.
std::uint64_t countClearCodes(Bytes data, std::size_t pos, int minSize, std::uint64_t most) {
    if (minSize < 1 || minSize > 8) {
        return 0;  // giflib refuses the frame before any code
    }
    const unsigned clear = 1u << minSize;
    const unsigned end = clear + 1;
    unsigned bits = minSize + 1;
    unsigned running = end + 1;
    unsigned top = 1u << bits;
    std::uint64_t clears = 0;
    std::uint32_t buffer = 0;
    unsigned held = 0;
    std::size_t blockLeft = 0;
    for (;;) {
        while (held < bits) {
            if (blockLeft == 0) {
                if (pos >= data.size() || data[pos] == 0) {
                    return clears;
                }
                blockLeft = data[pos++];
            }
            if (pos >= data.size()) {
                return clears;
            }
            buffer |= std::uint32_t{data[pos++]} << held;
            held += 8;
            --blockLeft;
        }
        const unsigned code = buffer & ((1u << bits) - 1);
        buffer >>= bits;
        held -= bits;
        if (running < 4097 && ++running > top && bits < 12) {
            top <<= 1;
            ++bits;
        }
        if (code == end) {
            return clears;
        }
        if (code == clear) {
            if (++clears > most) {
                return clears;
            }
            bits = minSize + 1;
            running = end + 1;
            top = 1u << bits;
        }
    }
}

std::string tooManyClears(std::uint64_t most) {
    return "die Bilddaten haben mehr als " + withPoints(most) +
           " LZW-Löschcodes; jeder kostet so viel wie " + std::to_string(kClearCost) +
           " Punkte, und so viele braucht kein Bild dieser Größe";
}

std::string reasonOf(const GifApi& a, int code) {
    const char* text = a.errorString(code);
    return gifReason(code, text != nullptr ? text : "");
}

// Interlaced frames send every eighth row first, then the rows between.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

// How many of the frame's rows, in the order they are sent, must be decoded to reach every
// row that lies on the screen (visible: rows from the frame's top that do): the rest of the
// frame is never decoded.
std::uint64_t rowsToDecode(const GifImageDesc& frame, std::int64_t visible) {
    if (!frame.Interlace) {
        return static_cast<std::uint64_t>(std::clamp<std::int64_t>(visible, 0, frame.Height));
    }
    std::uint64_t sent = 0;
    std::uint64_t needed = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (int r = kPassStart[pass]; r < frame.Height; r += kPassStep[pass]) {
            ++sent;
            if (r < visible) {
                needed = sent;
            }
        }
    }
    return needed;
}

// The frame's rows, as many as reach the screen, into the sink.
void decodeRows(const GifApi& a, GifFileType* gif, const GifImageDesc& frame, std::uint32_t width,
                std::int64_t visible, std::uint64_t rows, const Shade* grey, RowSink& sink) {
    const auto frameWidth = static_cast<std::uint32_t>(frame.Width);
    const auto left = static_cast<std::uint32_t>(std::max(frame.Left, 0));
    const std::uint32_t count =
        frame.Left >= 0 && left < width ? std::min(frameWidth, width - left) : 0;
    sink.usePalette(grey);
    std::uint64_t decoded = 0;
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kPassStart[pass] : 0;
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int r = start; r < frame.Height && decoded < rows; r += step, ++decoded) {
            if (sink.stopped()) {
                return;
            }
            // Decoded straight into the sink's space: another thread may turn the row grey
            // while giflib decodes the next.
            GifPixelType* line = sink.rowSpace(frameWidth);
            if (a.getLine(gif, line, frame.Width) == GIF_ERROR) {
                sink.fail(reasonOf(a, gif->Error));
                return;
            }
            const auto y = static_cast<std::uint32_t>(frame.Top + r);
            if (r < visible && count > 0 && !sink.skipsRow(y)) {
                // Only the frame's points that reach the screen.
                const auto [first, end] = sink.neededPoints();
                const std::uint32_t from = std::clamp(first, left, left + count);
                const std::uint32_t to = std::clamp(end, from, left + count);
                sink.addSamples(y, line + (from - left), to - from, Samples::Palette, 1, from);
            }
        }
    }
}

void readFirstFrame(const GifApi& a, GifFileType* gif, GifInput& input, RowSink& sink) {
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
                transparent = (block[1] & 1) ? block[4] : -1;
            }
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
            // The LZW code size is the last byte giflib read: one beyond 8 is refused with the
            // code of a failed read.
            const std::size_t at = input.in.pos;
            if (!input.cameShort && at > 0 && input.in.data[at - 1] > 8) {
                sink.fail("die LZW-Codegröße " + std::to_string(input.in.data[at - 1]) +
                          " ist ungültig (höchstens 8)");
            } else {
                sink.fail(reasonOf(a, gif->Error));
            }
            return;
        }
        break;
    }
    const GifImageDesc& frame = gif->Image;
    const std::uint32_t width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
    const std::uint32_t height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
    if (!frame.Interlace) {
        sink.promiseRowsInOrder();
    }
    sink.promiseRowsOnce();
    if (!sink.start(width, height)) {
        return;
    }
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    Shade grey[256];
    for (int k = 0; k < 256; ++k) {
        if (map != nullptr && k < map->ColorCount) {
            const GifColorType& c = map->Colors[k];
            grey[k] = shadeOfRgb(c.Red, c.Green, c.Blue);
        } else {
            grey[k] = {0.0f, 0.0f};
        }
    }
    if (transparent >= 0) {
        grey[transparent] = kWhite;
    }
    if (frame.Width <= 0 || frame.Height <= 0) {
        return;  // an empty frame leaves the screen light
    }
    const auto frameWidth = static_cast<std::uint32_t>(frame.Width);
    // Only the part of the frame on the screen is converted, and only the rows up to the
    // last one there are decoded; decoding a row costs its whole width all the same.
    const std::int64_t visible = std::int64_t{height} - frame.Top;
    const std::uint64_t rows = rowsToDecode(frame, visible);
    if (rows * frameWidth > kMaxImportPoints) {
        sink.refuse("für den sichtbaren Teil des Bildes wären " + std::to_string(rows) +
                    " Zeilen zu " + std::to_string(frameWidth) + " Punkten zu dekodieren, " +
                    withPoints(rows * frameWidth) + " Punkte; erlaubt sind höchstens " +
                    withPoints(kMaxImportPoints) + " Punkte.");
        return;
    }
    // giflib has read the code size; the codes follow.
    const std::size_t lzwAt = input.in.pos;
    const std::uint64_t mostClears = (kMostGifWork - rows * frameWidth) / kClearCost;
    if (lzwAt > 0) {
        const std::size_t warnings = sink.warningCount();
        input.clearCount.start([data = input.in.data, lzwAt, mostClears] {
            return countClearCodes(data, lzwAt, data[lzwAt - 1], mostClears) > mostClears;
        });
        if (!input.clearCount.over()) {
            decodeRows(a, gif, frame, width, visible, rows, grey, sink);
        }
        if (input.clearCount.refused()) {
            // As if refused before the first row: nothing the rows gave stays.
            sink.refuseInstead(tooManyClears(mostClears), warnings);
        }
        return;
    }
    decodeRows(a, gif, frame, width, visible, rows, grey, sink);
}

}  // namespace

void decodeGif(Bytes data, RowSink& sink) {
    const GifApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    GifInput src;
    src.in = MemoryInput{data};
    int error = 0;
    GifFileType* gif = a.open(&src, onRead, &error);
    if (gif == nullptr) {
        sink.fail(reasonOf(a, error));
        return;
    }
    readFirstFrame(a, gif, src, sink);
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
