// HEIC and AVIF through Debian's libheif, loaded when the first such file arrives: the primary
// picture, turned as the file says (libheif applies its rotation and mirroring), with its
// colour profile. libheif decodes the picture whole, so its size is checked against the
// memory the file may cost before a point is decoded.
#include "import/decode/Decoder.h"

#if TAMRILO_HAVE_HEIF

#include <libheif/heif.h>

#include <vector>

#include "import/decode/ImageLibraries.h"

namespace tamrilo {

namespace {

// The libheif functions used below, bound by name when the struct is made. lib has to stand before
// them, as each initialiser calls it, and error after them, as it copies what the binding left.
struct HeifApi {
    SharedLibrary lib{"libheif.so.1", "libheif", "libheif1"};
    decltype(&heif_context_alloc) contextAlloc = lib.function("heif_context_alloc");
    decltype(&heif_context_free) contextFree = lib.function("heif_context_free");
    decltype(&heif_context_read_from_memory_without_copy) read =
        lib.function("heif_context_read_from_memory_without_copy");
    decltype(&heif_context_get_primary_image_handle) primary =
        lib.function("heif_context_get_primary_image_handle");
    decltype(&heif_image_handle_release) handleRelease = lib.function("heif_image_handle_release");
    decltype(&heif_image_handle_get_width) width = lib.function("heif_image_handle_get_width");
    decltype(&heif_image_handle_get_height) height = lib.function("heif_image_handle_get_height");
    decltype(&heif_image_handle_get_color_profile_type) profileType =
        lib.function("heif_image_handle_get_color_profile_type");
    decltype(&heif_image_handle_get_raw_color_profile_size) profileSize =
        lib.function("heif_image_handle_get_raw_color_profile_size");
    decltype(&heif_image_handle_get_raw_color_profile) profile =
        lib.function("heif_image_handle_get_raw_color_profile");
    decltype(&heif_decode_image) decode = lib.function("heif_decode_image");
    decltype(&heif_image_get_plane_readonly) plane = lib.function("heif_image_get_plane_readonly");
    decltype(&heif_image_get_width) imageWidth = lib.function("heif_image_get_width");
    decltype(&heif_image_get_height) imageHeight = lib.function("heif_image_get_height");
    decltype(&heif_image_release) imageRelease = lib.function("heif_image_release");
    std::string error = lib.error();
};

// Made at the first call and kept. A failed load is kept too: later files get the same error
// without another try.
const HeifApi& api() {
    static const HeifApi a{};
    return a;
}

std::string reasonOf(const heif_error& e) {
    return std::string("libheif meldet: ") + (e.message != nullptr ? e.message : "Fehler");
}

// Takes the picture from its handle to the sink: profile, size, memory check, decoding, then row
// by row in grey. The handle stays the caller's; the decoded image belongs to this function, which
// releases it once its points are read.
void readPrimary(const HeifApi& a, const heif_image_handle* handle, Bytes data, RowSink& sink) {
    const int w = a.width(handle);
    const int h = a.height(handle);
    // A negative size becomes 0 here, as the cast alone would turn it into a huge width or height.
    const std::uint32_t width = w > 0 ? static_cast<std::uint32_t>(w) : 0;
    const std::uint32_t height = h > 0 ? static_cast<std::uint32_t>(h) : 0;
    // These two types carry a raw ICC profile. One that is empty or cannot be read is passed over,
    // and the picture is decoded without it.
    if (a.profileType(handle) == heif_color_profile_type_prof ||
        a.profileType(handle) == heif_color_profile_type_rICC) {
        std::vector<std::uint8_t> icc(a.profileSize(handle));
        if (!icc.empty() && a.profile(handle, icc.data()).code == heif_error_Ok) {
            sink.useProfile(icc);
        }
    }
    if (!sink.start(width, height)) {
        return;
    }
    // The decoded picture in RGBA and the codec's own planes (up to 16 bits, 4:4:4) at once.
    const std::uint64_t needs = std::uint64_t{width} * height * (4 + 6);
    if (needs > memoryBudget(data.size())) {
        sink.refuse(std::to_string(width) + " × " + std::to_string(height) + " Punkte bräuchten " +
                    std::to_string(needs >> 20) + " MiB Speicher, erlaubt sind bei dieser " +
                    "Dateigröße " + std::to_string(memoryBudget(data.size()) >> 20) + " MiB");
        return;
    }
    heif_image* image = nullptr;
    // Asking for interleaved RGBA gives one plane of four bytes a point, whatever colour format
    // the file is coded in.
    const heif_error e =
        a.decode(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (e.code != heif_error_Ok || image == nullptr) {
        sink.fail(reasonOf(e));
        return;
    }
    int stride = 0;
    const std::uint8_t* points = a.plane(image, heif_channel_interleaved, &stride);
    const int gotWidth = a.imageWidth(image, heif_channel_interleaved);
    const int gotHeight = a.imageHeight(image, heif_channel_interleaved);
    // The loop below relies on the header's size, so the decoded plane must match it exactly, and
    // each row must hold at least 4 * w bytes. Otherwise the copy would read past the plane.
    if (points == nullptr || gotWidth != w || gotHeight != h || stride < 4 * w) {
        a.imageRelease(image);
        sink.fail("libheif lieferte kein Bild der angegebenen Größe");
        return;
    }
    std::vector<std::uint8_t> row(std::size_t{4} * width);
    std::vector<Shade> grey(width);
    for (std::uint32_t y = 0; y < height && !sink.stopped(); ++y) {
        // Rows lie stride bytes apart, which may be more than their points take: with width 10 and
        // stride 64, row 2 starts at byte 128 and only 40 bytes are copied.
        const std::uint8_t* from = points + static_cast<std::size_t>(stride) * y;
        row.assign(from, from + row.size());
        sink.toGrey(row.data(), width, Samples::Rgba, 1, grey.data());
        sink.addRow(y, grey.data(), width);
    }
    // Reached when the sink stops early as well, so the image is released either way.
    a.imageRelease(image);
}

}  // namespace

// Opens the file in a context, takes its primary picture and hands it to readPrimary. The checks
// run in order, and each failure reaches the sink as a message.
void decodeHeif(Bytes data, RowSink& sink) {
    const HeifApi& a = api();
    if (!libraryReady(a.error, sink)) {
        return;
    }
    heif_context* context = a.contextAlloc();
    if (context == nullptr) {
        sink.fail("libheif hat keinen Speicher");
        return;
    }
    // libheif reads from data itself and keeps no copy, so the bytes must stay in place until the
    // context is freed.
    heif_error e = a.read(context, data.data(), data.size(), nullptr);
    heif_image_handle* handle = nullptr;
    if (e.code == heif_error_Ok) {
        e = a.primary(context, &handle);
    }
    // One check for both calls: if reading failed, primary was never called, e still holds the
    // first error and handle is null.
    if (e.code != heif_error_Ok || handle == nullptr) {
        sink.fail(reasonOf(e));
    } else {
        readPrimary(a, handle, data, sink);
        a.handleRelease(handle);
    }
    // Freed on both paths, after the handle taken from it.
    a.contextFree(context);
}

}  // namespace tamrilo

#else

namespace tamrilo {

// Takes the decoder's place in a build without libheif, so callers need no condition of their own.
void decodeHeif(Bytes, RowSink& sink) {
    sink.fail(notBuilt("HEIF", "libheif"));
}

}  // namespace tamrilo

#endif
