// The picture libraries linked into the program instead of loaded (the web page has no shared
// libraries): every function the decoders bind, by name, with the library it belongs to.
#include "import/decode/ImageLibraries.h"

#include <cstdio>
#include <cstring>
#include <string>

#if TAMRILO_HAVE_PNG
#include <png.h>
#endif
#if TAMRILO_HAVE_JPEG
#include <jpeglib.h>
#endif
#if TAMRILO_HAVE_GIF
#include <gif_lib.h>
#endif
#if TAMRILO_HAVE_LCMS
#include <lcms2.h>
#endif

namespace tamrilo {

namespace {

// Implements SharedLibrary over a fixed table of linked functions, so nothing is loaded at run
// time. The constructor looks for the library's soname in the table and either marks the object as
// found or sets the error text; symbol then returns addresses from the same table. Which rows
// exist depends on the TAMRILO_HAVE switches, so a library that is switched off looks the same as
// one that was never listed.
struct Linked {
    const char* soname;
    const char* name;
    void* address;
};

// The # operator takes the name as written, even where a header defines it as a macro, while the
// address is taken after expansion. Name and address come from one argument and so cannot drift
// apart.
#define TAMRILO_LINKED(soname, fn) \
    { soname, #fn, reinterpret_cast<void*>(&fn) }

// A function that a decoder looks up needs a row here, under the same soname and spelling that the
// decoder uses; otherwise symbol returns null for it. The last row keeps the array from being
// empty when every switch is off.
const Linked kLinked[] = {
#if TAMRILO_HAVE_PNG
    TAMRILO_LINKED("libpng16.so.16", png_create_read_struct),
    TAMRILO_LINKED("libpng16.so.16", png_create_info_struct),
    TAMRILO_LINKED("libpng16.so.16", png_destroy_read_struct),
    TAMRILO_LINKED("libpng16.so.16", png_set_read_fn),
    TAMRILO_LINKED("libpng16.so.16", png_get_io_ptr),
    TAMRILO_LINKED("libpng16.so.16", png_get_error_ptr),
    TAMRILO_LINKED("libpng16.so.16", png_set_user_limits),
    TAMRILO_LINKED("libpng16.so.16", png_set_chunk_malloc_max),
    TAMRILO_LINKED("libpng16.so.16", png_set_chunk_cache_max),
    TAMRILO_LINKED("libpng16.so.16", png_set_keep_unknown_chunks),
    TAMRILO_LINKED("libpng16.so.16", png_set_option),
    TAMRILO_LINKED("libpng16.so.16", png_read_info),
    TAMRILO_LINKED("libpng16.so.16", png_get_IHDR),
    TAMRILO_LINKED("libpng16.so.16", png_get_iCCP),
    TAMRILO_LINKED("libpng16.so.16", png_set_expand),
    TAMRILO_LINKED("libpng16.so.16", png_read_update_info),
    TAMRILO_LINKED("libpng16.so.16", png_get_rowbytes),
    TAMRILO_LINKED("libpng16.so.16", png_get_channels),
    TAMRILO_LINKED("libpng16.so.16", png_read_row),
#endif
#if TAMRILO_HAVE_JPEG
    TAMRILO_LINKED("libjpeg.so.62", jpeg_std_error),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_CreateDecompress),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_destroy_decompress),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_mem_src),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_read_header),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_calc_output_dimensions),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_start_decompress),
    TAMRILO_LINKED("libjpeg.so.62", jpeg_read_scanlines),
#endif
#if TAMRILO_HAVE_GIF
    TAMRILO_LINKED("libgif.so.7", DGifOpen),
    TAMRILO_LINKED("libgif.so.7", DGifCloseFile),
    TAMRILO_LINKED("libgif.so.7", DGifGetRecordType),
    TAMRILO_LINKED("libgif.so.7", DGifGetImageDesc),
    TAMRILO_LINKED("libgif.so.7", DGifGetLine),
    TAMRILO_LINKED("libgif.so.7", DGifGetExtension),
    TAMRILO_LINKED("libgif.so.7", DGifGetExtensionNext),
    TAMRILO_LINKED("libgif.so.7", GifErrorString),
#endif
#if TAMRILO_HAVE_LCMS
    TAMRILO_LINKED("liblcms2.so.2", cmsCreateContext),
    TAMRILO_LINKED("liblcms2.so.2", cmsDeleteContext),
    TAMRILO_LINKED("liblcms2.so.2", cmsGetContextUserData),
    TAMRILO_LINKED("liblcms2.so.2", cmsSetLogErrorHandlerTHR),
    TAMRILO_LINKED("liblcms2.so.2", cmsOpenProfileFromMemTHR),
    TAMRILO_LINKED("liblcms2.so.2", cmsCloseProfile),
    TAMRILO_LINKED("liblcms2.so.2", cmsGetColorSpace),
    TAMRILO_LINKED("liblcms2.so.2", cmsGetDeviceClass),
    TAMRILO_LINKED("liblcms2.so.2", cmsIsMatrixShaper),
    TAMRILO_LINKED("liblcms2.so.2", cmsReadTag),
    TAMRILO_LINKED("liblcms2.so.2", cmsEvalToneCurveFloat),
    TAMRILO_LINKED("liblcms2.so.2", cmsCreate_sRGBProfileTHR),
    TAMRILO_LINKED("liblcms2.so.2", cmsBuildParametricToneCurve),
    TAMRILO_LINKED("liblcms2.so.2", cmsFreeToneCurve),
    TAMRILO_LINKED("liblcms2.so.2", cmsCreateGrayProfileTHR),
    TAMRILO_LINKED("liblcms2.so.2", cmsD50_xyY),
    TAMRILO_LINKED("liblcms2.so.2", cmsCreateTransformTHR),
    TAMRILO_LINKED("liblcms2.so.2", cmsDeleteTransform),
    TAMRILO_LINKED("liblcms2.so.2", cmsDoTransform),
#endif
    {"", "", nullptr},
};

#undef TAMRILO_LINKED

}  // namespace

// One matching row is enough to count the library as present; single functions are not checked
// here. For libjpeg, JpegApi passes "libjpeg.so.62", "libjpeg" and "libjpeg62-turbo": the first is
// searched for, the other two only appear in the error text.
SharedLibrary::SharedLibrary(const char* soname, const char* name, const char* package)
    : soname_(soname) {
    for (const Linked& l : kLinked) {
        if (std::strcmp(l.soname, soname) == 0) {
            // Only a non-null mark that the library was found. It points at the table's own
            // string, so it must not be freed or closed like a handle from the system's loader.
            handle_ = const_cast<char*>(l.soname);
            return;
        }
    }
    // Reached only when no row has the soname, since a match returns from inside the loop.
    error_ = std::string(name) + " ist in diese Fassung nicht eingebaut (Paket " + package + ")";
}

// Searches the whole table on each call and needs both the library and the function name to match.
// Without a handle no row can match, so a library that was not found gives null for every name.
void* SharedLibrary::symbol(const char* name) const {
    for (const Linked& l : kLinked) {
        if (handle_ != nullptr && soname_ == l.soname && std::strcmp(l.name, name) == 0) {
            return l.address;
        }
    }
    return nullptr;
}

}  // namespace tamrilo
