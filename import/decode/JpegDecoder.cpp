// JPEG through Debian's libjpeg-turbo, loaded when the first JPEG file arrives. Its scaled
// decoding reduces a large photo by up to eight while decoding, so that it costs little.
#include "import/decode/Decoder.h"

#if TAMRILO_HAVE_JPEG

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "import/decode/DecoderReasons.h"
#include "import/decode/ImageLibraries.h"
#include "import/decode/JpegMarkers.h"

namespace tamrilo {

namespace {

struct JpegApi {
    SharedLibrary lib{"libjpeg.so.62", "libjpeg", "libjpeg62-turbo"};
    decltype(&jpeg_std_error) std_error = lib.function("jpeg_std_error");
    decltype(&jpeg_CreateDecompress) create_decompress = lib.function("jpeg_CreateDecompress");
    decltype(&jpeg_destroy_decompress) destroy_decompress = lib.function("jpeg_destroy_decompress");
    decltype(&jpeg_mem_src) mem_src = lib.function("jpeg_mem_src");
    decltype(&jpeg_read_header) read_header = lib.function("jpeg_read_header");
    decltype(&jpeg_calc_output_dimensions) calc_output_dimensions =
        lib.function("jpeg_calc_output_dimensions");
    decltype(&jpeg_start_decompress) start_decompress = lib.function("jpeg_start_decompress");
    decltype(&jpeg_read_scanlines) read_scanlines = lib.function("jpeg_read_scanlines");
    std::string error = lib.error();
};

const JpegApi& api() {
    static const JpegApi a{};
    return a;
}

// The most the decoder may allocate, from the memory a file of its size may cost less what the
// program holds besides (the file itself and the rest); a picture that would need more is
// refused first.
long decoderMemory(std::size_t fileBytes) {
    return static_cast<long>(memoryBudget(fileBytes) - (16u << 20) - fileBytes);
}
// Each scan of a progressive file decodes the whole picture again, so their number bounds the
// work. Encoders write about ten; this many stay within 1.5 s at the largest size allowed.
constexpr int kMaxScans = 50;

struct Context {
    jpeg_error_mgr err;  // first, so that the library's pointer to it is one to the context
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool endedEarly = false;
    Bytes data;
    RowSink* sink = nullptr;
    Fit fit = Fit::Contain;
    std::string reason;
    std::vector<std::uint8_t> raw;
    std::vector<Shade> grey;
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* ctx = reinterpret_cast<Context*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    ctx->reason = jpegReason(info->err->msg_code, info->err->msg_parm.i[0], text);
    std::longjmp(ctx->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    auto* ctx = reinterpret_cast<Context*>(info->err);
    // Every way libjpeg notices that data ran out: the file's end, and a segment ending at a
    // marker before its data were complete.
    const int code = info->err->msg_code;
    if (level < 0 &&
        (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)) {
        ctx->endedEarly = true;
    }
}

// Called by libjpeg at least once per scan and per row of blocks.
void onProgress(j_common_ptr info) {
    auto* ctx = reinterpret_cast<Context*>(info->err);
    if (ctx->sink->stopped()) {
        std::longjmp(ctx->jump, 1);
    }
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        ctx->sink->refuse("es hat mehr als " + std::to_string(kMaxScans) +
                          " Scans; jeder kostet das ganze Bild, und so viele braucht kein Bild");
        std::longjmp(ctx->jump, 1);
    }
}

// Bytes of whole-picture coefficient buffers that a progressive or multi-scan file needs.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& cinfo) {
    std::uint64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        bytes += std::uint64_t{comp.width_in_blocks + 1} * (comp.height_in_blocks + 1) * DCTSIZE2 *
                 sizeof(JCOEF);
    }
    return bytes;
}

// What libjpeg hands over for each stored colour space, and how those samples lie. A colour
// picture comes as RGB, so that its grey is made as every other kind's.
std::pair<J_COLOR_SPACE, Samples> outputOf(const jpeg_decompress_struct& cinfo) {
    switch (cinfo.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            // Adobe's programs store CMYK inverted, and mark their files so.
            return {JCS_CMYK, cinfo.saw_Adobe_marker ? Samples::CmykInverted : Samples::Cmyk};
        case JCS_YCbCr:
        case JCS_RGB:
            return {JCS_RGB, Samples::Rgb};
        default:
            return {JCS_GRAYSCALE, Samples::Grey};
    }
}

bool readPicture(Context& ctx, jpeg_decompress_struct& cinfo) {
    if (setjmp(ctx.jump) != 0) {
        return false;
    }
    const JpegApi& a = api();
    a.create_decompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    const long allowed = decoderMemory(ctx.data.size());
    cinfo.mem->max_memory_to_use = allowed;
    ctx.progress.progress_monitor = onProgress;
    cinfo.progress = &ctx.progress;
    a.mem_src(&cinfo, ctx.data.data(), static_cast<unsigned long>(ctx.data.size()));
    a.read_header(&cinfo, TRUE);
    const std::uint32_t width = cinfo.image_width;
    const std::uint32_t height = cinfo.image_height;
    const bool multiScan = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    const std::uint64_t coefficients = multiScan ? coefficientBytes(cinfo) : 0;
    if (coefficients > static_cast<std::uint64_t>(allowed)) {
        ctx.sink->fail("ein progressives JPEG von " + std::to_string(width) + " × " +
                       std::to_string(height) + " Punkten bräuchte " +
                       std::to_string(coefficients >> 20) + " MiB Speicher, erlaubt sind " +
                       std::to_string(allowed >> 20) + " MiB bei dieser Dateigröße");
        return true;
    }
    // Arithmetic decoding costs every block in full even when reduced, and even without data
    // (which that coding allows): such a picture meets the limit of the points decoded.
    if (cinfo.arith_code && std::uint64_t{width} * height > kMaxImportPoints) {
        ctx.sink->refuse(std::to_string(width) + " × " + std::to_string(height) + " = " +
                         withPoints(std::uint64_t{width} * height) +
                         " Punkte, arithmetisch kodiert; erlaubt sind davon höchstens " +
                         withPoints(kMaxImportPoints) + " Punkte.");
        return true;
    }
    const auto [space, layout] = outputOf(cinfo);
    cinfo.out_color_space = space;
    cinfo.scale_num = 1;
    cinfo.scale_denom = ctx.sink->reductionFor(width, height, ctx.fit);
    ctx.sink->noteReduction(cinfo.scale_denom);
    a.calc_output_dimensions(&cinfo);
    // Scanlines come top to bottom, each once: a single load's reduced copy then holds one row.
    ctx.sink->promiseRowsInOrder();
    if (!ctx.sink->start(width, height, cinfo.output_width, cinfo.output_height)) {
        return true;
    }
    a.start_decompress(&cinfo);
    // A progressive or multi-scan file is read whole inside start_decompress: input that
    // ended there leaves the rows blurred, not missing, so only an end during the rows stops.
    const bool endedBefore = ctx.endedEarly;
    const std::uint32_t outWidth = cinfo.output_width;
    const int channels = cinfo.output_components;
    ctx.raw.resize(std::size_t{outWidth} * channels);
    ctx.grey.resize(outWidth);
    while (cinfo.output_scanline < cinfo.output_height && !ctx.sink->stopped()) {
        const std::uint32_t y = cinfo.output_scanline;
        JSAMPROW row = ctx.raw.data();
        if (a.read_scanlines(&cinfo, &row, 1) != 1) {
            break;
        }
        ctx.sink->rowArrived(layout, 1);
        if (!ctx.sink->skipsRow(y)) {
            const auto [first, end] = ctx.sink->neededPoints();
            ctx.sink->toGrey(ctx.raw.data() + std::size_t{first} * channels, end - first, layout, 1,
                             ctx.grey.data());
            ctx.sink->addRow(y, ctx.grey.data(), end - first, first);
        }
        if (ctx.endedEarly && !endedBefore) {
            break;
        }
    }
    return true;
}

}  // namespace

void decodeJpeg(Bytes data, RowSink& sink, Fit fit) {
    const JpegApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    const JpegExtras extras = findJpegExtras(data);
    if (!extras.exif.empty()) {
        sink.useExif(extras.exif);
    }
    if (!extras.problem.empty()) {
        sink.warn(extras.problem);
    }
    if (!extras.profile.empty()) {
        sink.useProfile(extras.profile);
    }
    Context ctx;
    ctx.data = data;
    ctx.sink = &sink;
    ctx.fit = fit;
    jpeg_decompress_struct cinfo{};
    cinfo.err = a.std_error(&ctx.err);
    ctx.err.error_exit = onError;
    ctx.err.emit_message = onMessage;
    const bool done = readPicture(ctx, cinfo);
    if (!done) {
        if (!ctx.reason.empty()) {  // else refused or stopped already
            sink.fail(ctx.reason);
        }
    } else if (ctx.endedEarly) {
        sink.fail("die Datei endet vorzeitig");
    }
    a.destroy_decompress(&cinfo);
}

}  // namespace tamrilo

#else

namespace tamrilo {

void decodeJpeg(Bytes, RowSink& sink, Fit) {
    sink.fail(notBuilt("JPEG", "libjpeg"));
}

}  // namespace tamrilo

#endif
