// WebP through Debian's libwebp, loaded when the first WebP file arrives: a still picture, or
// the first frame of an animation on its canvas. A large picture is decoded reduced by libwebp
// itself, to at most 8 Mi points, so that memory stays small.
#include "import/decode/Decoder.h"

#if TAMRILO_HAVE_WEBP

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "import/decode/ImageLibraries.h"

namespace tamrilo {

namespace {

struct WebpApi {
    SharedLibrary lib{"libwebp.so.7", "libwebp", "libwebp7"};
    decltype(&WebPInitDecoderConfigInternal) initConfig =
        lib.function("WebPInitDecoderConfigInternal");
    decltype(&WebPDecode) decode = lib.function("WebPDecode");
    decltype(&WebPFreeDecBuffer) freeBuffer = lib.function("WebPFreeDecBuffer");
    SharedLibrary demuxLib{"libwebpdemux.so.2", "libwebpdemux", "libwebpdemux2"};
    decltype(&WebPDemuxInternal) demux = demuxLib.function("WebPDemuxInternal");
    decltype(&WebPDemuxDelete) demuxDelete = demuxLib.function("WebPDemuxDelete");
    decltype(&WebPDemuxGetI) demuxGet = demuxLib.function("WebPDemuxGetI");
    decltype(&WebPDemuxGetFrame) getFrame = demuxLib.function("WebPDemuxGetFrame");
    decltype(&WebPDemuxReleaseIterator) releaseFrame =
        demuxLib.function("WebPDemuxReleaseIterator");
    decltype(&WebPDemuxGetChunk) getChunk = demuxLib.function("WebPDemuxGetChunk");
    decltype(&WebPDemuxReleaseChunkIterator) releaseChunk =
        demuxLib.function("WebPDemuxReleaseChunkIterator");
    std::string error = !lib.error().empty() ? lib.error() : demuxLib.error();
};

const WebpApi& api() {
    static const WebpApi a{};
    return a;
}

std::string statusReason(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "libwebp hat keinen Speicher";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "eine Eigenschaft der Datei wird von libwebp nicht unterstützt";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "die Datei endet vorzeitig";
        default:
            return "die Bilddaten sind beschädigt";
    }
}

// The chunk's bytes, or empty.
Bytes chunk(const WebpApi& a, WebPDemuxer* dmux, const char* fourcc, WebPChunkIterator& it) {
    if (a.getChunk(dmux, fourcc, 1, &it) == 0) {
        return {};
    }
    return {it.chunk.bytes, it.chunk.size};
}

void decodeFrame(const WebpApi& a, WebPDemuxer* dmux, RowSink& sink) {
    const std::uint32_t width = a.demuxGet(dmux, WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t height = a.demuxGet(dmux, WEBP_FF_CANVAS_HEIGHT);
    WebPChunkIterator exifChunk{};
    Bytes exif = chunk(a, dmux, "EXIF", exifChunk);
    // Some writers keep JPEG's "Exif\0\0" before the TIFF header.
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) {
        exif = exif.subspan(6);
    }
    if (!exif.empty()) {
        sink.useExif(exif);
    }
    a.releaseChunk(&exifChunk);
    WebPChunkIterator iccChunk{};
    if (const Bytes icc = chunk(a, dmux, "ICCP", iccChunk); !icc.empty()) {
        sink.useProfile(icc);
    }
    a.releaseChunk(&iccChunk);

    // A picture of more points than this is decoded reduced by a whole factor, the same for
    // every fit, so that a refit from the kept points gives what a fresh load gives.
    constexpr std::uint64_t kMostDecoded = std::uint64_t{8} << 20;
    std::int64_t factor = 1;
    while (static_cast<std::uint64_t>((width + factor - 1) / factor) *
               static_cast<std::uint64_t>((height + factor - 1) / factor) >
           kMostDecoded) {
        ++factor;
    }
    const auto reduced = [factor](std::uint32_t n) {
        return static_cast<std::uint32_t>((n + factor - 1) / factor);
    };
    const std::uint32_t dw = reduced(width);
    const std::uint32_t dh = reduced(height);
    if (!sink.start(width, height, dw, dh)) {
        return;
    }
    WebPIterator frame{};
    if (a.getFrame(dmux, 1, &frame) == 0) {
        sink.fail("die Datei enthält kein Bild");
        return;
    }
    WebPDecoderConfig config;
    if (a.initConfig(&config, WEBP_DECODER_ABI_VERSION) == 0) {
        a.releaseFrame(&frame);
        sink.fail("libwebp passt nicht zu diesem Programm");
        return;
    }
    const std::uint32_t fx = static_cast<std::uint32_t>(frame.x_offset / factor);
    const std::uint32_t fy = static_cast<std::uint32_t>(frame.y_offset / factor);
    const std::uint32_t fw = std::max<std::uint32_t>(1, reduced(frame.width));
    const std::uint32_t fh = std::max<std::uint32_t>(1, reduced(frame.height));
    config.output.colorspace = MODE_RGBA;
    if (factor > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(fw);
        config.options.scaled_height = static_cast<int>(fh);
    }
    const VP8StatusCode status = a.decode(frame.fragment.bytes, frame.fragment.size, &config);
    a.releaseFrame(&frame);
    if (status != VP8_STATUS_OK) {
        sink.fail(statusReason(status));
        return;
    }
    const WebPRGBABuffer& out = config.output.u.RGBA;
    const std::uint32_t gotWidth = static_cast<std::uint32_t>(config.output.width);
    const std::uint32_t gotHeight = static_cast<std::uint32_t>(config.output.height);
    // The canvas around the first frame is transparent: light, as on white.
    std::vector<std::uint8_t> row(std::size_t{4} * dw);
    std::vector<Shade> grey(dw);
    for (std::uint32_t y = 0; y < dh && !sink.stopped(); ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        if (y >= fy && y - fy < gotHeight) {
            const std::uint32_t n = fx < dw ? std::min(gotWidth, dw - fx) : 0;
            std::memcpy(&row[std::size_t{4} * fx],
                        out.rgba + static_cast<std::size_t>(out.stride) * (y - fy),
                        std::size_t{4} * n);
        }
        sink.toGrey(row.data(), dw, Samples::Rgba, 1, grey.data());
        sink.addRow(y, grey.data(), dw);
    }
    a.freeBuffer(&config.output);
}

}  // namespace

void decodeWebp(Bytes data, RowSink& sink) {
    const WebpApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    const WebPData whole{data.data(), data.size()};
    WebPDemuxer* dmux = a.demux(&whole, 0, nullptr, WEBP_DEMUX_ABI_VERSION);
    if (dmux == nullptr) {
        // A picture too large is refused for its size, as any other kind is.
        const auto size = webpSize(data);
        if (!size || sink.start(size->first, size->second)) {
            sink.fail("der Aufbau der Datei ist beschädigt");
        }
        return;
    }
    decodeFrame(a, dmux, sink);
    a.demuxDelete(dmux);
}

}  // namespace tamrilo

#else

namespace tamrilo {

void decodeWebp(Bytes, RowSink& sink) {
    sink.fail(notBuilt("WebP", "libwebp"));
}

}  // namespace tamrilo

#endif
