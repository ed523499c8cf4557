// Profiles through Little CMS 2, bound at run time like the picture libraries. Each conversion
// has its own context whose allocations are counted, so that no profile can take more than a
// bounded share of memory, and whose messages are kept quiet: a profile that fails is reported
// once, in German, by the import.
#include "import/ColourProfile.h"

#if TAMRILO_HAVE_LCMS

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "import/ImageLibraries.h"

namespace tamrilo {

namespace {

// Finds out whether an embedded ICC profile differs from sRGB at all and, if so, builds a
// transform from it to sRGB, or to a grey with sRGB's curve. make() checks the library, the
// profile's readability, its class and its colour space in that order, and only then creates the
// transform that apply() runs. Both make() and describesSrgb() look at the error text of the
// function table before they call through it. Transforms and profiles are released before their
// context, because they live in its memory. A build without Little CMS gets stubs that convert
// nothing.
struct LcmsApi {
    decltype(&cmsCreateContext) createContext;
    decltype(&cmsDeleteContext) deleteContext;
    decltype(&cmsGetContextUserData) contextUserData;
    decltype(&cmsSetLogErrorHandlerTHR) setLogErrorHandler;
    decltype(&cmsOpenProfileFromMemTHR) openProfileFromMem;
    decltype(&cmsCloseProfile) closeProfile;
    decltype(&cmsGetColorSpace) colorSpace;
    decltype(&cmsGetDeviceClass) deviceClass;
    decltype(&cmsIsMatrixShaper) isMatrixShaper;
    decltype(&cmsReadTag) readTag;
    decltype(&cmsEvalToneCurveFloat) evalToneCurveFloat;
    decltype(&cmsCreate_sRGBProfileTHR) createSrgb;
    decltype(&cmsBuildParametricToneCurve) buildParametricToneCurve;
    decltype(&cmsFreeToneCurve) freeToneCurve;
    decltype(&cmsCreateGrayProfileTHR) createGray;
    decltype(&cmsD50_xyY) d50xyY;
    decltype(&cmsCreateTransformTHR) createTransform;
    decltype(&cmsDeleteTransform) deleteTransform;
    decltype(&cmsDoTransform) doTransform;
    std::string error;
};

// The table is filled on the first call, which the language makes safe between threads, and stays
// the same afterwards. A library that could not be bound is therefore not tried again while the
// program runs.
const LcmsApi& api() {
    static const LcmsApi a = [] {
        LcmsApi p{};
        SharedLibrary lib("liblcms2.so.2", "Little CMS", "liblcms2-2");
        lib.bind(p.createContext, "cmsCreateContext")
            .bind(p.deleteContext, "cmsDeleteContext")
            .bind(p.contextUserData, "cmsGetContextUserData")
            .bind(p.setLogErrorHandler, "cmsSetLogErrorHandlerTHR")
            .bind(p.openProfileFromMem, "cmsOpenProfileFromMemTHR")
            .bind(p.closeProfile, "cmsCloseProfile")
            .bind(p.colorSpace, "cmsGetColorSpace")
            .bind(p.deviceClass, "cmsGetDeviceClass")
            .bind(p.isMatrixShaper, "cmsIsMatrixShaper")
            .bind(p.readTag, "cmsReadTag")
            .bind(p.evalToneCurveFloat, "cmsEvalToneCurveFloat")
            .bind(p.createSrgb, "cmsCreate_sRGBProfileTHR")
            .bind(p.buildParametricToneCurve, "cmsBuildParametricToneCurve")
            .bind(p.freeToneCurve, "cmsFreeToneCurve")
            .bind(p.createGray, "cmsCreateGrayProfileTHR")
            .bind(p.d50xyY, "cmsD50_xyY")
            .bind(p.createTransform, "cmsCreateTransformTHR")
            .bind(p.deleteTransform, "cmsDeleteTransform")
            .bind(p.doTransform, "cmsDoTransform");
        p.error = lib.error();
        return p;
    }();
    return a;
}

// What one context may allocate at once: far more than any real profile needs.
constexpr std::size_t kMaxLcmsBytes = 16u << 20;

struct Budget {
    std::size_t used = 0;
};

// Each block keeps its size and its budget in front of it, so that freeing it gives its bytes
// back. The context's own block is made before the context can name its budget.
struct Header {
    cmsUInt32Number size;
    Budget* budget;
};
// The header's size rounded up to the strictest alignment, so that the memory behind it is aligned
// as malloc's own would be. With an alignment of 16, a header of 8 bytes takes (8 + 15) / 16 * 16
// = 16.
constexpr std::size_t kHeader = (sizeof(Header) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);

Header& headerOf(void* ptr) {
    return *reinterpret_cast<Header*>(static_cast<unsigned char*>(ptr) - kHeader);
}

// Takes a block with room for the header in front and returns the address behind the header. Such
// an address must go back through countedFree(), since free() would not know it.
void* countedMalloc(cmsContext context, cmsUInt32Number size) {
    auto* budget = static_cast<Budget*>(api().contextUserData(context));
    // used never exceeds the limit, so the subtraction cannot wrap, whereas used + size might on a
    // narrow size_t. With 15 MiB in use, a request for 1 MiB passes and one byte more is refused.
    if (budget != nullptr && size > kMaxLcmsBytes - budget->used) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (block == nullptr) {
        return nullptr;
    }
    new (block) Header{size, budget};
    if (budget != nullptr) {
        budget->used += size;
    }
    return block + kHeader;
}

void countedFree(cmsContext, void* ptr) {
    if (ptr == nullptr) {
        return;
    }
    const Header& header = headerOf(ptr);
    // A block made without a budget was never counted, so nothing may be taken off for it.
    if (header.budget != nullptr) {
        header.budget->used -= header.size;
    }
    std::free(static_cast<unsigned char*>(ptr) - kHeader);
}

// Always moves to a new block, and both count until the old one is freed: growing 8 MiB to 9 MiB
// is refused, as 17 exceed the 16 allowed. On failure the old block stays valid and still belongs
// to the caller, as with realloc().
void* countedRealloc(cmsContext context, void* ptr, cmsUInt32Number size) {
    void* fresh = countedMalloc(context, size);
    if (fresh != nullptr && ptr != nullptr) {
        std::memcpy(fresh, ptr, std::min(headerOf(ptr).size, size));
        countedFree(context, ptr);
    }
    return fresh;
}

void quiet(cmsContext, cmsUInt32Number, const char*) {}

// One context with its budget; the budget must outlive the context.
struct Context {
    Budget budget;
    cmsContext id = nullptr;

    Context() {
        // One handler serves every context; which budget pays is found through the context's user
        // data. The optional functions stay null, and Little CMS then builds them on these three,
        // so their memory is counted too.
        static cmsPluginMemHandler memory = [] {
            cmsPluginMemHandler m{};
            m.base.Magic = cmsPluginMagicNumber;
            m.base.ExpectedVersion = 2060;
            m.base.Type = cmsPluginMemHandlerSig;
            m.MallocPtr = countedMalloc;
            m.FreePtr = countedFree;
            m.ReallocPtr = countedRealloc;
            return m;
        }();
        // The address of budget is stored in the context, so this object must stay where it is;
        // copying is deleted below for that reason as well.
        id = api().createContext(&memory, &budget);
        if (id != nullptr) {
            api().setLogErrorHandler(id, quiet);
        }
    }
    // The context is deleted in the body, while budget still exists, because countedFree() writes
    // to it for each counted block given back.
    ~Context() {
        if (id != nullptr) {
            api().deleteContext(id);
        }
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// A profile that closes itself.
struct Profile {
    cmsHPROFILE handle = nullptr;
    explicit Profile(cmsHPROFILE h) : handle(h) {}
    ~Profile() {
        if (handle != nullptr) {
            api().closeProfile(handle);
        }
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
};

// Linear light to sRGB's code value, both 0 to 1: a straight line near black, a power curve above.
// Light 0.5 gives about 0.735, or 187.5 of 255.
double encodeSrgb(double v) {
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// Whether the curve gives every 8-bit code value back as sRGB's curve would.
bool isSrgbCurve(const cmsToneCurve* curve) {
    if (curve == nullptr) {
        return false;
    }
    for (int v = 0; v < 256; ++v) {
        const double light = api().evalToneCurveFloat(curve, static_cast<float>(v / 255.0));
        // The curve turns a code value into light, and encodeSrgb() must lead back to within half
        // a step. A plain gamma of 2.2 fails at v = 1 already: the light, about 0.000005, comes
        // back as about 0.02. The negated comparison also rejects a NaN, which clamp() lets
        // through.
        if (!(std::abs(255.0 * encodeSrgb(std::clamp(light, 0.0, 1.0)) - v) <= 0.5)) {
            return false;
        }
    }
    return true;
}

// A missing tag matches nothing, not even another missing tag. Each of X, Y and Z may differ by
// 0.002, since profiles store them rounded.
bool sameColorant(const void* a, const void* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const auto* x = static_cast<const cmsCIEXYZ*>(a);
    const auto* y = static_cast<const cmsCIEXYZ*>(b);
    constexpr double kRounding = 0.002;
    return std::abs(x->X - y->X) <= kRounding && std::abs(x->Y - y->Y) <= kRounding &&
           std::abs(x->Z - y->Z) <= kRounding;
}

// Grey is judged by its curve alone. RGB needs the primaries of Little CMS's own sRGB profile and
// all three curves; a profile built on lookup tables is never taken for sRGB, even if it acts like
// it. The tags read belong to their profiles and must not be freed.
bool isSrgb(const Context& context, cmsHPROFILE profile) {
    const LcmsApi& a = api();
    const auto curve = [&](cmsTagSignature tag) {
        return static_cast<const cmsToneCurve*>(a.readTag(profile, tag));
    };
    if (a.colorSpace(profile) == cmsSigGrayData) {
        return isSrgbCurve(curve(cmsSigGrayTRCTag));
    }
    if (a.colorSpace(profile) != cmsSigRgbData || !a.isMatrixShaper(profile)) {
        return false;
    }
    const Profile srgb(a.createSrgb(context.id));
    if (srgb.handle == nullptr) {
        return false;
    }
    for (cmsTagSignature tag :
         {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        if (!sameColorant(a.readTag(profile, tag), a.readTag(srgb.handle, tag))) {
            return false;
        }
    }
    return isSrgbCurve(curve(cmsSigRedTRCTag)) && isSrgbCurve(curve(cmsSigGreenTRCTag)) &&
           isSrgbCurve(curve(cmsSigBlueTRCTag));
}

// sRGB's grey: D50 white and sRGB's curve.
cmsHPROFILE createSrgbGrey(const Context& context) {
    const LcmsApi& a = api();
    // Order for type 4: gamma, a, b, c, d, meaning (a * x + b) ^ gamma from d upwards and c * x
    // below it. This is the inverse of encodeSrgb().
    const cmsFloat64Number params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = a.buildParametricToneCurve(context.id, 4, params);
    if (curve == nullptr) {
        return nullptr;
    }
    cmsHPROFILE grey = a.createGray(context.id, a.d50xyY(), curve);
    // The profile keeps its own copy of the curve. If createGray failed, the null goes on to the
    // caller, which tests it.
    a.freeToneCurve(curve);
    return grey;
}

const char* const kUnreadable =
    "Das eingebettete Farbprofil kann nicht gelesen werden; das Bild gilt als sRGB.";

}  // namespace

// The transform is deleted in the destructor's body, before the member context is destroyed.
struct ProfileConversion::Engine {
    Context context;
    cmsHTRANSFORM transform = nullptr;
    ~Engine() {
        if (transform != nullptr) {
            api().deleteTransform(transform);
        }
    }
};

// A null result has two meanings, told apart by note: with a text the profile could not be used,
// with an empty note it is already sRGB and the points can stay as they are.
std::unique_ptr<ProfileConversion> ProfileConversion::make(std::span<const std::uint8_t> icc,
                                                           Input input, int bytesPerSample,
                                                           std::string& note) {
    note.clear();
    const LcmsApi& a = api();
    if (!a.error.empty()) {
        note = a.error + "; das Bild gilt als sRGB.";
        return nullptr;
    }
    // On the heap, so that the budget keeps its address when the engine later passes to the
    // conversion.
    auto engine = std::make_unique<Engine>();
    if (engine->context.id == nullptr || icc.empty()) {
        note = kUnreadable;
        return nullptr;
    }
    const Profile profile(a.openProfileFromMem(engine->context.id, icc.data(),
                                               static_cast<cmsUInt32Number>(icc.size())));
    if (profile.handle == nullptr) {
        note = kUnreadable;
        return nullptr;
    }
    const cmsProfileClassSignature kind = a.deviceClass(profile.handle);
    // Links, abstract profiles and named colours do not describe the colours of a device, so they
    // cannot be the source of a picture.
    if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
        note = kUnreadable;
        return nullptr;
    }
    const bool grey = input == Input::Grey || input == Input::GreyAlpha;
    const bool cmyk = input == Input::Cmyk || input == Input::CmykInverted;
    const cmsColorSpaceSignature space = a.colorSpace(profile.handle);
    // The transform would read the points in the wrong layout if the profile's channels differed
    // from the picture's.
    if (space != (grey ? cmsSigGrayData : cmyk ? cmsSigCmykData : cmsSigRgbData)) {
        note =
            "Das eingebettete Farbprofil passt nicht zu den Farben des Bildes; das Bild gilt "
            "als sRGB.";
        return nullptr;
    }
    if (!cmyk && isSrgb(engine->context, profile.handle)) {
        return nullptr;
    }
    // CMYK is read with 8 bits whatever bytesPerSample says.
    const bool wide = bytesPerSample == 2 && !cmyk;
    // PNG's 16-bit samples are big-endian.
    const cmsUInt32Number swap =
        wide && std::endian::native == std::endian::little ? ENDIAN16_SH(1) : 0;
    cmsUInt32Number format = 0;
    switch (input) {
        case Input::Grey:
            format = wide ? TYPE_GRAY_16 : TYPE_GRAY_8;
            break;
        case Input::GreyAlpha:
            format = wide ? TYPE_GRAYA_16 : TYPE_GRAYA_8;
            break;
        case Input::Rgb:
            format = wide ? TYPE_RGB_16 : TYPE_RGB_8;
            break;
        case Input::Rgba:
            format = wide ? TYPE_RGBA_16 : TYPE_RGBA_8;
            break;
        case Input::Cmyk:
            format = TYPE_CMYK_8;
            break;
        case Input::CmykInverted:
            format = TYPE_CMYK_8_REV;
            break;
    }
    format |= swap;
    // Grey stays grey, so that input and output can share one format.
    const Profile target(grey ? createSrgbGrey(engine->context) : a.createSrgb(engine->context.id));
    if (target.handle == nullptr) {
        note = kUnreadable;
        return nullptr;
    }
    // Without this flag Little CMS leaves the alpha bytes of the output unwritten.
    const cmsUInt32Number flags =
        input == Input::GreyAlpha || input == Input::Rgba ? cmsFLAGS_COPY_ALPHA : 0;
    // Except for CMYK, the output has the layout of the input, including big-endian 16-bit
    // samples. CMYK becomes 8-bit RGB, four bytes to three. The profiles may be closed afterwards,
    // as the transform no longer needs them.
    engine->transform = a.createTransform(engine->context.id, profile.handle, format, target.handle,
                                          cmyk ? TYPE_RGB_8 : format, INTENT_PERCEPTUAL, flags);
    if (engine->transform == nullptr) {
        note = kUnreadable;
        return nullptr;
    }
    std::unique_ptr<ProfileConversion> conversion(new ProfileConversion);
    conversion->engine_ = std::move(engine);
    return conversion;
}

// Defined here because engine_ can be destroyed only where Engine is complete.
ProfileConversion::~ProfileConversion() = default;

// count is in points, not bytes: 100 CMYK points read 400 bytes and write 300, while 100 RGBA
// points of 16 bits read and write 800.
void ProfileConversion::apply(const std::uint8_t* in, std::uint8_t* out,
                              std::uint32_t count) const {
    api().doTransform(engine_->transform, in, out, count);
}

// Any failure counts as "not sRGB" and leaves no message.
bool describesSrgb(std::span<const std::uint8_t> icc) {
    if (!api().error.empty() || icc.empty()) {
        return false;
    }
    const Context context;
    if (context.id == nullptr) {
        return false;
    }
    const Profile profile(
        api().openProfileFromMem(context.id, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    return profile.handle != nullptr && isSrgb(context, profile.handle);
}

}  // namespace tamrilo

#else

namespace tamrilo {

// Empty, but needed as a complete type for the destructor below.
struct ProfileConversion::Engine {};

std::unique_ptr<ProfileConversion> ProfileConversion::make(std::span<const std::uint8_t>, Input,
                                                           int, std::string& note) {
    note =
        "Farbprofile werden von diesem Build nicht unterstützt (ohne Little CMS übersetzt); das "
        "Bild gilt als sRGB.";
    return nullptr;
}

ProfileConversion::~ProfileConversion() = default;

// make() returns no object in this build, so there is nothing to convert.
void ProfileConversion::apply(const std::uint8_t*, std::uint8_t*, std::uint32_t) const {}

bool describesSrgb(std::span<const std::uint8_t>) {
    return false;
}

}  // namespace tamrilo

#endif
