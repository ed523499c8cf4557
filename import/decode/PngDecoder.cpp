// PNG through Debian's libpng, loaded when the first PNG file arrives. Interlaced pictures are
// taken pass by pass, each point at its place, so no decoder ever holds the whole picture.
#include "import/decode/Decoder.h"

#if TAMRILO_HAVE_PNG

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "import/decode/CheckBeside.h"
#include "import/decode/DecoderReasons.h"
#include "import/decode/Exif.h"
#include "import/decode/ImageLibraries.h"

namespace tamrilo {

namespace {

// The most libpng may allocate for one chunk: a colour profile of a few MiB fits.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

struct PngApi {
    SharedLibrary lib{"libpng16.so.16", "libpng", "libpng16-16"};
    decltype(&png_create_read_struct) create_read_struct = lib.function("png_create_read_struct");
    decltype(&png_create_info_struct) create_info_struct = lib.function("png_create_info_struct");
    decltype(&png_destroy_read_struct) destroy_read_struct =
        lib.function("png_destroy_read_struct");
    decltype(&png_set_read_fn) set_read_fn = lib.function("png_set_read_fn");
    decltype(&png_get_io_ptr) get_io_ptr = lib.function("png_get_io_ptr");
    decltype(&png_get_error_ptr) get_error_ptr = lib.function("png_get_error_ptr");
    decltype(&png_set_user_limits) set_user_limits = lib.function("png_set_user_limits");
    decltype(&png_set_chunk_malloc_max) set_chunk_malloc_max =
        lib.function("png_set_chunk_malloc_max");
    decltype(&png_set_chunk_cache_max) set_chunk_cache_max =
        lib.function("png_set_chunk_cache_max");
    decltype(&png_set_keep_unknown_chunks) set_keep_unknown_chunks =
        lib.function("png_set_keep_unknown_chunks");
    decltype(&png_set_option) set_option = lib.function("png_set_option");
    decltype(&png_read_info) read_info = lib.function("png_read_info");
    decltype(&png_get_IHDR) get_IHDR = lib.function("png_get_IHDR");
    decltype(&png_get_iCCP) get_iCCP = lib.function("png_get_iCCP");
    decltype(&png_set_expand) set_expand = lib.function("png_set_expand");
    decltype(&png_read_update_info) read_update_info = lib.function("png_read_update_info");
    decltype(&png_get_rowbytes) get_rowbytes = lib.function("png_get_rowbytes");
    decltype(&png_get_channels) get_channels = lib.function("png_get_channels");
    decltype(&png_read_row) read_row = lib.function("png_read_row");
    std::string error = lib.error();
};

const PngApi& api() {
    static const PngApi a{};
    return a;
}

// zlib, which libpng brings with it, for counting the picture's deflate blocks.
struct ZlibApi {
    SharedLibrary lib{"libz.so.1", "zlib", "zlib1g"};
    decltype(&::inflateInit2_) init = lib.function("inflateInit2_");
    decltype(&::inflate) inflateSome = lib.function("inflate");
    decltype(&::inflateEnd) end = lib.function("inflateEnd");
    std::string error = lib.error();
};

const ZlibApi& zlib() {
    static const ZlibApi z{};
    return z;
}

// Each deflate block with codes of its own costs zlib a microsecond to set up, however little
// it holds: compressed data larger than this are inflated once beforehand, counting their
// blocks, so that a file of millions of empty blocks between its rows is refused. Below it the
// bound on compressed bytes per row keeps the cost under a second. Encoders write a block for
// every few ten thousand bytes, and at most a few more for each row when they flush it.
constexpr std::uint64_t kCountBlocksAbove = 8u << 20;
constexpr std::uint64_t kBlocksPerRow = 4;
constexpr std::uint64_t kBaseBlocks = 4096;

// The concatenated data of the IDAT chunks from `pos` (the first IDAT chunk's start) on.
std::vector<Bytes> pictureData(Bytes file, std::size_t pos) {
    std::vector<Bytes> pieces;
    while (pos + 12 <= file.size()) {
        const std::uint32_t length = std::uint32_t{file[pos]} << 24 |
                                     std::uint32_t{file[pos + 1]} << 16 |
                                     std::uint32_t{file[pos + 2]} << 8 | file[pos + 3];
        if (std::memcmp(file.data() + pos + 4, "IDAT", 4) != 0 || length > file.size() - pos - 12) {
            break;
        }
        pieces.push_back(file.subspan(pos + 8, length));
        pos += 12 + std::size_t{length};
    }
    return pieces;
}

// The deflate blocks in the data, counted up to most + 1.
std::uint64_t countBlocks(const std::vector<Bytes>& pieces, std::uint64_t most) {
    const ZlibApi& z = zlib();
    if (!z.error.empty()) {
        return 0;  // libpng reports what is wrong when it inflates
    }
    z_stream stream{};
    if (z.init(&stream, 15, ZLIB_VERSION, static_cast<int>(sizeof stream)) != Z_OK) {
        return 0;
    }
    std::vector<unsigned char> scratch(64u << 10);
    std::uint64_t blocks = 0;
    bool done = false;
    for (const Bytes& piece : pieces) {
        stream.next_in = const_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        while (stream.avail_in > 0 && !done && blocks <= most) {
            stream.next_out = scratch.data();
            stream.avail_out = static_cast<uInt>(scratch.size());
            const int result = z.inflateSome(&stream, Z_BLOCK);
            // Bit 7: inflate stopped at the end of a block (or of the stream's header).
            if ((stream.data_type & 128) != 0 && stream.total_out + stream.total_in > 2) {
                ++blocks;
            }
            done = result != Z_OK;
        }
    }
    z.end(&stream);
    return blocks;
}

std::string tooManyBlocks(std::uint64_t most) {
    return "die komprimierten Bilddaten bestehen aus mehr als " + withPoints(most) +
           " Deflate-Blöcken; jeder kostet Zeit, und so viele braucht kein Bild dieser Größe";
}

// Everything the decoding touches lives here, outside the frame that setjmp guards.
struct Context {
    const PngApi* png = nullptr;
    MemoryInput input;
    RowSink* sink = nullptr;
    std::jmp_buf jump;
    std::string reason;
    // The picture's data read so far, and how much they may be: inflating costs work for
    // input that gives no output (empty deflate blocks, each with codes of its own), so the
    // compressed bytes may not run far ahead of the rows they give.
    std::size_t dataStart = 0;
    std::uint64_t dataAllowed = ~std::uint64_t{0};
    // Large data have their blocks counted beside the decoding.
    CheckBeside blockCount;
    std::uint64_t mostBlocks = 0;
    std::size_t warningsBeforeRows = 0;
};

// Compressed data may be at most this much larger than the rows they give (deflate stores
// what it cannot pack with five bytes per 64 KiB), plus what libpng reads ahead.
constexpr std::uint64_t kDataSlack = 1u << 20;
std::uint64_t dataAllowedFor(std::uint64_t rawBytes) {
    return kDataSlack + rawBytes + rawBytes / 10;
}

[[noreturn]] void onError(png_structp ptr, png_const_charp message) {
    auto* ctx = static_cast<Context*>(api().get_error_ptr(ptr));
    ctx->reason = message != nullptr ? pngReason(message) : "unbekannter Fehler";
    std::longjmp(ctx->jump, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp ptr, png_bytep out, png_size_t length) {
    auto* ctx = static_cast<Context*>(api().get_io_ptr(ptr));
    if (ctx->input.read(out, length) < length) {
        ctx->reason = "die Datei endet vorzeitig";
        std::longjmp(ctx->jump, 1);
    }
    if (ctx->blockCount.over()) {
        ctx->sink->refuse(tooManyBlocks(ctx->mostBlocks));
        std::longjmp(ctx->jump, 1);
    }
    if (ctx->input.pos - ctx->dataStart > ctx->dataAllowed) {
        ctx->sink->refuse(
            "die komprimierten Bilddaten sind weit größer als die Zeilen, die sie ergeben "
            "(etwa leere Deflate-Blöcke); so packt kein Programm ein Bild");
        std::longjmp(ctx->jump, 1);
    }
}

// Only plain locals here: a longjmp back into this frame skips no destructor.
bool readPicture(Context& ctx, png_structp png, png_infop info) {
    if (setjmp(ctx.jump) != 0) {
        return false;
    }
    const PngApi& a = *ctx.png;
    a.set_read_fn(png, &ctx, onRead);
    // libpng's own limits at PNG's largest size: RowSink::start refuses too large a picture
    // with the import's message, before any row buffer exists.
    a.set_user_limits(png, 0x7fffffff, 0x7fffffff);
    a.set_chunk_malloc_max(png, kMaxChunkBytes);
    // Every chunk but the picture's own (IHDR, PLTE, tRNS, IDAT, IEND) and its colour profile
    // is of no use here: skipped unread, so that none costs memory or inflating, and none can
    // make libpng allocate the length it claims before its bytes are there (its limit on a
    // chunk's size only warns). The EXIF block is read from the file's bytes (pngExif).
    a.set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const char kProfile[] = "iCCP";
    a.set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT,
                              reinterpret_cast<png_const_bytep>(kProfile), 1);
    a.set_chunk_cache_max(png, 64);
    // Each chunk's CRC guards its data; zlib's checksum over every inflated byte would cost a
    // third of a large picture's time.
    a.set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    a.read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    a.get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (a.get_iCCP(png, info, &profileName, &compression, &profile, &profileLength) != 0) {
        ctx.sink->useProfile({profile, profileLength});
    }
    if (const Bytes exif = pngExif(ctx.input.data); !exif.empty()) {
        ctx.sink->useExif(exif);
    }
    if (interlace != PNG_INTERLACE_ADAM7) {
        ctx.sink->promiseRowsInOrder();
    }
    if (!ctx.sink->start(width, height)) {
        return true;
    }
    // Sixteen bits a sample cost twice the work of eight: such a picture has a limit of its own.
    if (depth == 16 && std::uint64_t{width} * height > kMaxWidePngPoints) {
        ctx.sink->refuse(std::to_string(width) + " × " + std::to_string(height) + " = " +
                         withPoints(std::uint64_t{width} * height) +
                         " Punkte mit 16 Bit je Wert; erlaubt sind davon höchstens " +
                         withPoints(kMaxWidePngPoints) + " Punkte.");
        return true;
    }
    // Palette, low depths and tRNS to grey or RGB of 8 or 16 bits, with alpha where there is
    // any.
    a.set_expand(png);
    a.read_update_info(png, info);
    const int channels = a.get_channels(png, info);
    const std::size_t rowBytes = a.get_rowbytes(png, info);
    const int bytesPerSample = rowBytes >= std::size_t{2} * channels * width ? 2 : 1;
    constexpr Samples kLayouts[] = {Samples::Grey, Samples::GreyAlpha, Samples::Rgb, Samples::Rgba};
    const Samples layout = kLayouts[std::clamp(channels, 1, 4) - 1];
    // The bytes a row of the file holds before expansion: its points, and the filter byte.
    constexpr int kFileChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const int bitsPerPoint = depth * kFileChannels[std::clamp(colourType, 0, 6)];
    const auto fileRowBytes = [&](png_uint_32 cols) {
        return (std::uint64_t{cols} * bitsPerPoint + 7) / 8 + 1;
    };
    ctx.dataStart = ctx.input.pos;
    std::uint64_t rawBytes = 0;
    const bool adam7 = interlace == PNG_INTERLACE_ADAM7;
    // read_info has read the first IDAT chunk's length and name.
    if (ctx.input.pos >= 8 && ctx.input.data.size() - ctx.input.pos > kCountBlocksAbove) {
        const std::uint64_t allRows = adam7 ? std::uint64_t{height} * 15 / 8 + 7 : height;
        const std::uint64_t most = kBaseBlocks + kBlocksPerRow * allRows;
        ctx.warningsBeforeRows = ctx.sink->warningCount();
        ctx.mostBlocks = most;
        ctx.blockCount.start([pieces = pictureData(ctx.input.data, ctx.input.pos - 8), most] {
            return countBlocks(pieces, most) > most;
        });
        if (ctx.blockCount.over()) {
            ctx.sink->refuse(tooManyBlocks(most));
            return true;
        }
    }
    for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
        const png_uint_32 rows = adam7 ? PNG_PASS_ROWS(height, pass) : height;
        const png_uint_32 cols = adam7 ? PNG_PASS_COLS(width, pass) : width;
        if (rows == 0 || cols == 0) {
            continue;  // libpng skips an empty pass too
        }
        for (png_uint_32 r = 0; r < rows; ++r) {
            if (ctx.sink->stopped()) {
                return true;
            }
            rawBytes += fileRowBytes(cols);
            ctx.dataAllowed = dataAllowedFor(rawBytes);
            // The row is decoded straight into the sink's space: another thread may turn it
            // grey while libpng decodes the next.
            std::uint8_t* raw = ctx.sink->rowSpace(rowBytes);
            a.read_row(png, raw, nullptr);
            ctx.sink->rowArrived(layout, bytesPerSample);
            const png_uint_32 y =
                adam7 ? PNG_PASS_START_ROW(pass) + (r << PNG_PASS_ROW_SHIFT(pass)) : r;
            if (ctx.sink->skipsRow(y)) {
                continue;
            }
            if (adam7) {
                ctx.sink->addSamples(y, raw, cols, layout, bytesPerSample, PNG_PASS_START_COL(pass),
                                     1u << PNG_PASS_COL_SHIFT(pass));
            } else {
                // Only the points that reach the screen become grey.
                const auto [first, end] = ctx.sink->neededPoints();
                const std::size_t point = static_cast<std::size_t>(bytesPerSample * channels);
                ctx.sink->addSamples(y, raw + point * first, end - first, layout, bytesPerSample,
                                     first);
            }
        }
    }
    return true;
}

}  // namespace

void decodePng(Bytes data, RowSink& sink) {
    const PngApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    Context ctx;
    ctx.png = &a;
    ctx.input.data = data;
    ctx.sink = &sink;
    png_structp png = a.create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
    png_infop info = png != nullptr ? a.create_info_struct(png) : nullptr;
    if (info == nullptr) {
        sink.fail("libpng hat keinen Speicher");
    } else if (!readPicture(ctx, png, info)) {
        sink.fail(ctx.reason);
    }
    if (ctx.blockCount.refused()) {
        // As if refused before the first row: nothing the rows gave stays.
        sink.refuseInstead(tooManyBlocks(ctx.mostBlocks), ctx.warningsBeforeRows);
    }
    a.destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
}

}  // namespace tamrilo

#else

namespace tamrilo {

void decodePng(Bytes, RowSink& sink) {
    sink.fail(notBuilt("PNG", "libpng"));
}

}  // namespace tamrilo

#endif
