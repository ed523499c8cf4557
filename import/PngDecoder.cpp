// PNG through Debian's libpng, loaded when the first PNG file arrives. Interlaced pictures are
// taken pass by pass, each point at its place, so no decoder ever holds the whole picture.
#include "import/Decoder.h"

#if TAMRILO_HAVE_PNG

#include <png.h>

#include <csetjmp>
#include <vector>

#include "import/DecoderReasons.h"
#include "import/Exif.h"
#include "import/ImageLibraries.h"

namespace tamrilo {

namespace {

// The most libpng may allocate for one chunk: a colour profile of a few MiB fits.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

struct PngApi {
    decltype(&png_create_read_struct) create_read_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_read_struct) destroy_read_struct;
    decltype(&png_set_read_fn) set_read_fn;
    decltype(&png_get_io_ptr) get_io_ptr;
    decltype(&png_get_error_ptr) get_error_ptr;
    decltype(&png_set_user_limits) set_user_limits;
    decltype(&png_set_chunk_malloc_max) set_chunk_malloc_max;
    decltype(&png_set_chunk_cache_max) set_chunk_cache_max;
    decltype(&png_set_keep_unknown_chunks) set_keep_unknown_chunks;
    decltype(&png_set_option) set_option;
    decltype(&png_read_info) read_info;
    decltype(&png_get_IHDR) get_IHDR;
    decltype(&png_get_iCCP) get_iCCP;
    decltype(&png_set_expand) set_expand;
    decltype(&png_read_update_info) read_update_info;
    decltype(&png_get_rowbytes) get_rowbytes;
    decltype(&png_get_channels) get_channels;
    decltype(&png_read_row) read_row;
    std::string error;
};

const PngApi& api() {
    static const PngApi a = [] {
        PngApi p{};
        SharedLibrary lib("libpng16.so.16", "libpng", "libpng16-16");
        lib.bind(p.create_read_struct, "png_create_read_struct")
            .bind(p.create_info_struct, "png_create_info_struct")
            .bind(p.destroy_read_struct, "png_destroy_read_struct")
            .bind(p.set_read_fn, "png_set_read_fn")
            .bind(p.get_io_ptr, "png_get_io_ptr")
            .bind(p.get_error_ptr, "png_get_error_ptr")
            .bind(p.set_user_limits, "png_set_user_limits")
            .bind(p.set_chunk_malloc_max, "png_set_chunk_malloc_max")
            .bind(p.set_chunk_cache_max, "png_set_chunk_cache_max")
            .bind(p.set_keep_unknown_chunks, "png_set_keep_unknown_chunks")
            .bind(p.set_option, "png_set_option")
            .bind(p.read_info, "png_read_info")
            .bind(p.get_IHDR, "png_get_IHDR")
            .bind(p.get_iCCP, "png_get_iCCP")
            .bind(p.set_expand, "png_set_expand")
            .bind(p.read_update_info, "png_read_update_info")
            .bind(p.get_rowbytes, "png_get_rowbytes")
            .bind(p.get_channels, "png_get_channels")
            .bind(p.read_row, "png_read_row");
        p.error = lib.error();
        return p;
    }();
    return a;
}

// Everything the decoding touches lives here, outside the frame that setjmp guards.
struct Context {
    const PngApi* png = nullptr;
    MemoryInput input;
    RowSink* sink = nullptr;
    std::jmp_buf jump;
    std::string reason;
    std::vector<std::uint8_t> raw;
    std::vector<Shade> grey;
};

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
    // The EXIF block is read from the file's bytes (pngExif). Text and suggested palettes are
    // of no use here: skipped unread, so that no number of them costs memory or inflating.
    static const char kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf";
    a.set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER,
                              reinterpret_cast<png_const_bytep>(kSkipped), 5);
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
    ctx.raw.resize(a.get_rowbytes(png, info));
    const int bytesPerSample = ctx.raw.size() >= std::size_t{2} * channels * width ? 2 : 1;
    constexpr Samples kLayouts[] = {Samples::Grey, Samples::GreyAlpha, Samples::Rgb, Samples::Rgba};
    const Samples layout = kLayouts[std::clamp(channels, 1, 4) - 1];
    ctx.grey.resize(width);
    const bool adam7 = interlace == PNG_INTERLACE_ADAM7;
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
            a.read_row(png, ctx.raw.data(), nullptr);
            ctx.sink->rowArrived(layout, bytesPerSample);
            const png_uint_32 y =
                adam7 ? PNG_PASS_START_ROW(pass) + (r << PNG_PASS_ROW_SHIFT(pass)) : r;
            if (ctx.sink->skipsRow(y)) {
                continue;
            }
            if (adam7) {
                ctx.sink->toGrey(ctx.raw.data(), cols, layout, bytesPerSample, ctx.grey.data());
                ctx.sink->addRow(y, ctx.grey.data(), cols, PNG_PASS_START_COL(pass),
                                 1u << PNG_PASS_COL_SHIFT(pass));
            } else {
                // Only the points that reach the screen become grey.
                const auto [first, end] = ctx.sink->neededPoints();
                const std::size_t point = static_cast<std::size_t>(bytesPerSample * channels);
                ctx.sink->toGrey(ctx.raw.data() + point * first, end - first, layout,
                                 bytesPerSample, ctx.grey.data());
                ctx.sink->addRow(y, ctx.grey.data(), end - first, first);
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
