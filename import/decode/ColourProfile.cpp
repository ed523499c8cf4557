// Profiles through Little CMS 2, bound at run time like the picture libraries. Each conversion
// has its own context whose allocations are counted, so that no profile can take more than a
// bounded share of memory, and whose messages are kept quiet: a profile that fails is reported
// once, in German, by the import.
#include "import/decode/ColourProfile.h"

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
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "import/decode/Decoder.h"
#include "import/decode/ImageLibraries.h"

namespace tamrilo {

namespace {

struct LcmsApi {
    SharedLibrary lib{"liblcms2.so.2", "Little CMS", "liblcms2-2"};
    decltype(&cmsCreateContext) createContext = lib.function("cmsCreateContext");
    decltype(&cmsDeleteContext) deleteContext = lib.function("cmsDeleteContext");
    decltype(&cmsGetContextUserData) contextUserData = lib.function("cmsGetContextUserData");
    decltype(&cmsSetLogErrorHandlerTHR) setLogErrorHandler =
        lib.function("cmsSetLogErrorHandlerTHR");
    decltype(&cmsOpenProfileFromMemTHR) openProfileFromMem =
        lib.function("cmsOpenProfileFromMemTHR");
    decltype(&cmsCloseProfile) closeProfile = lib.function("cmsCloseProfile");
    decltype(&cmsGetColorSpace) colorSpace = lib.function("cmsGetColorSpace");
    decltype(&cmsGetDeviceClass) deviceClass = lib.function("cmsGetDeviceClass");
    decltype(&cmsIsMatrixShaper) isMatrixShaper = lib.function("cmsIsMatrixShaper");
    decltype(&cmsReadTag) readTag = lib.function("cmsReadTag");
    decltype(&cmsEvalToneCurveFloat) evalToneCurveFloat = lib.function("cmsEvalToneCurveFloat");
    decltype(&cmsCreate_sRGBProfileTHR) createSrgb = lib.function("cmsCreate_sRGBProfileTHR");
    decltype(&cmsBuildParametricToneCurve) buildParametricToneCurve =
        lib.function("cmsBuildParametricToneCurve");
    decltype(&cmsFreeToneCurve) freeToneCurve = lib.function("cmsFreeToneCurve");
    decltype(&cmsCreateGrayProfileTHR) createGray = lib.function("cmsCreateGrayProfileTHR");
    decltype(&cmsD50_xyY) d50xyY = lib.function("cmsD50_xyY");
    decltype(&cmsCreateTransformTHR) createTransform = lib.function("cmsCreateTransformTHR");
    decltype(&cmsDeleteTransform) deleteTransform = lib.function("cmsDeleteTransform");
    decltype(&cmsDoTransform) doTransform = lib.function("cmsDoTransform");
    std::string error = lib.error();
};

const LcmsApi& api() {
    static const LcmsApi a{};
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
constexpr std::size_t kHeader = (sizeof(Header) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);

Header& headerOf(void* ptr) {
    return *reinterpret_cast<Header*>(static_cast<unsigned char*>(ptr) - kHeader);
}

void* countedMalloc(cmsContext context, cmsUInt32Number size) {
    auto* budget = static_cast<Budget*>(api().contextUserData(context));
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
    if (header.budget != nullptr) {
        header.budget->used -= header.size;
    }
    std::free(static_cast<unsigned char*>(ptr) - kHeader);
}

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
        id = api().createContext(&memory, &budget);
        if (id != nullptr) {
            api().setLogErrorHandler(id, quiet);
        }
    }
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
        if (!(std::abs(255.0 * encodeSrgb(std::clamp(light, 0.0, 1.0)) - v) <= 0.5)) {
            return false;
        }
    }
    return true;
}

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
    const cmsFloat64Number params[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = a.buildParametricToneCurve(context.id, 4, params);
    if (curve == nullptr) {
        return nullptr;
    }
    cmsHPROFILE grey = a.createGray(context.id, a.d50xyY(), curve);
    a.freeToneCurve(curve);
    return grey;
}

const char* const kUnreadable =
    "Das eingebettete Farbprofil kann nicht gelesen werden; das Bild gilt als sRGB.";

}  // namespace

namespace {

// The structure's budget. A profile's work grows with its stages (each one runs for every
// point Little CMS samples while it builds a transform) and its memory with its tables; a
// profile's bytes may name the same stage or curve again and again, so its size bounds
// neither. Real profiles have a handful of stages and tables of a few thousand values.
constexpr std::uint32_t kMaxTags = 100;
constexpr std::uint32_t kMaxStages = 64;
constexpr std::uint32_t kMaxSegments = 64;
constexpr std::uint64_t kMaxElements = 1u << 22;

std::uint32_t be32(std::span<const std::uint8_t> d, std::size_t at) {
    return at + 4 <= d.size() ? std::uint32_t{d[at]} << 24 | std::uint32_t{d[at + 1]} << 16 |
                                    std::uint32_t{d[at + 2]} << 8 | d[at + 3]
                              : 0;
}
std::uint32_t be16(std::span<const std::uint8_t> d, std::size_t at) {
    return at + 2 <= d.size() ? std::uint32_t{d[at]} << 8 | d[at + 1] : 0;
}
constexpr std::uint32_t sig(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// The values of a table of `grid` points along each of `inputs` axes, `outputs` each.
std::uint64_t tableValues(std::span<const std::uint8_t> grid, unsigned inputs, unsigned outputs) {
    std::uint64_t n = outputs;
    for (unsigned k = 0; k < inputs && k < grid.size(); ++k) {
        n *= std::max<std::uint64_t>(grid[k], 1);
        if (n > kMaxElements) {
            return n;
        }
    }
    return n;
}

// What a tag costs: stages and values; false when it is beyond the budget.
struct Cost {
    std::uint64_t elements = 0;
    std::string problem;
};

void costOfElement(std::span<const std::uint8_t> e, Cost& cost) {
    switch (be32(e, 0)) {
        case sig("matf"):
            cost.elements += std::uint64_t{be16(e, 8)} * be16(e, 10) + be16(e, 10);
            break;
        case sig("clut"):
            if (e.size() >= 28) {
                cost.elements += tableValues(e.subspan(12, 16), be16(e, 8), be16(e, 10));
            }
            break;
        case sig("cvst"): {
            const unsigned curves = be16(e, 8);
            for (unsigned c = 0; c < curves; ++c) {
                const std::uint32_t at = be32(e, 12 + 8 * c);
                if (at >= e.size()) {
                    continue;
                }
                const auto curve = e.subspan(at);
                const unsigned segments = be16(curve, 8);
                if (segments > kMaxSegments) {
                    cost.problem = std::to_string(segments) + " Abschnitte in einer Kurve";
                    return;
                }
                cost.elements += segments;
            }
            break;
        }
        default:
            break;
    }
}

void costOfTag(std::span<const std::uint8_t> tag, Cost& cost) {
    switch (be32(tag, 0)) {
        case sig("mpet"): {
            const std::uint32_t stages = be32(tag, 12);
            if (stages > kMaxStages) {
                cost.problem = std::to_string(stages) + " Stufen";
                return;
            }
            for (std::uint32_t k = 0; k < stages && cost.problem.empty(); ++k) {
                const std::uint32_t at = be32(tag, 16 + 8 * k);
                const std::uint32_t size = be32(tag, 20 + 8 * k);
                if (at < tag.size() && size <= tag.size() - at) {
                    costOfElement(tag.subspan(at, size), cost);
                }
            }
            break;
        }
        case sig("mAB "):
        case sig("mBA "): {
            const std::uint32_t clut = be32(tag, 24);
            if (clut != 0 && clut + 16 <= tag.size()) {
                cost.elements += tableValues(tag.subspan(clut, 16), tag[8], tag[9]);
            }
            break;
        }
        case sig("mft2"):
        case sig("mft1"): {
            if (tag.size() < 52) {
                break;
            }
            const unsigned inputs = tag[8], outputs = tag[9];
            const std::uint8_t grid[16] = {tag[10], tag[10], tag[10], tag[10], tag[10], tag[10],
                                           tag[10], tag[10], tag[10], tag[10], tag[10], tag[10],
                                           tag[10], tag[10], tag[10], tag[10]};
            const std::uint64_t entries = be32(tag, 0) == sig("mft1") ? 256 : be16(tag, 48);
            cost.elements += tableValues(grid, inputs, outputs) + entries * (inputs + outputs);
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::string profileTooCostly(std::span<const std::uint8_t> icc) {
    const std::uint32_t tags = be32(icc, 128);
    if (tags > kMaxTags) {
        return std::to_string(tags) + " Einträge";
    }
    Cost cost;
    for (std::uint32_t k = 0; k < tags && cost.problem.empty(); ++k) {
        const std::uint32_t at = be32(icc, 132 + 12 * k + 4);
        const std::uint32_t size = be32(icc, 132 + 12 * k + 8);
        if (at < icc.size() && size <= icc.size() - at) {
            costOfTag(icc.subspan(at, size), cost);
        }
        if (cost.elements > kMaxElements) {
            return "mehr als " + withPoints(kMaxElements) + " Tabellenwerte";
        }
    }
    return cost.problem;
}

// An RGB profile of three tone curves and a matrix, converted with tables: Little CMS turns its
// own optimisation off for 16-bit samples of a profile near linear light, and then costs some
// 300 ns a point. Each sample's light from a table of every code value, the matrix to sRGB's
// colorants (both adapted to D50, as profiles store them), then sRGB's code value from a table
// of the light (in 65,536 steps for 16 bits, of its root in 4,096 for 8): the same as Little
// CMS's result within rounding.
struct Shaper {
    bool wide = false;
    bool alpha = false;
    std::vector<float> light[3];
    double matrix[9] = {};
    std::vector<std::uint16_t> encode;  // light in 65535ths to sRGB's 16-bit code value
    // The root of the light in 4096ths to sRGB's 8-bit code value: small enough to stay in
    // the cache, and as fine in the darks as sRGB's own steps.
    std::vector<std::uint8_t> encodeRoot;

    // False when the profile's tags do not make such a conversion.
    bool build(const Context& context, cmsHPROFILE profile, bool wideSamples, bool withAlpha) {
        const LcmsApi& a = api();
        wide = wideSamples;
        alpha = withAlpha;
        const Profile srgb(a.createSrgb(context.id));
        if (srgb.handle == nullptr) {
            return false;
        }
        double from[9], to[9];
        const cmsTagSignature colorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                             cmsSigBlueColorantTag};
        const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
        for (int c = 0; c < 3; ++c) {
            const auto* p = static_cast<const cmsCIEXYZ*>(a.readTag(profile, colorants[c]));
            const auto* s = static_cast<const cmsCIEXYZ*>(a.readTag(srgb.handle, colorants[c]));
            const auto* curve = static_cast<const cmsToneCurve*>(a.readTag(profile, curves[c]));
            if (p == nullptr || s == nullptr || curve == nullptr) {
                return false;
            }
            // Columns: each colorant's XYZ.
            from[c] = p->X, from[3 + c] = p->Y, from[6 + c] = p->Z;
            to[c] = s->X, to[3 + c] = s->Y, to[6 + c] = s->Z;
            const int codes = wide ? 65536 : 256;
            light[c].resize(static_cast<std::size_t>(codes));
            for (int v = 0; v < codes; ++v) {
                light[c][static_cast<std::size_t>(v)] = std::clamp(
                    a.evalToneCurveFloat(curve, static_cast<float>(v / (codes - 1.0))), 0.0f, 1.0f);
            }
        }
        double inverse[9];
        if (!invert(to, inverse)) {
            return false;
        }
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                matrix[3 * r + c] = inverse[3 * r] * from[c] + inverse[3 * r + 1] * from[3 + c] +
                                    inverse[3 * r + 2] * from[6 + c];
            }
        }
        encode.resize(wide ? 65536 : 0);
        for (std::size_t k = 0; k < encode.size(); ++k) {
            encode[k] = static_cast<std::uint16_t>(std::lround(65535.0 * encodeSrgb(k / 65535.0)));
        }
        encodeRoot.resize(kRootSteps + 1);
        for (std::size_t k = 0; k <= kRootSteps; ++k) {
            const double root = static_cast<double>(k) / kRootSteps;
            encodeRoot[k] = static_cast<std::uint8_t>(std::lround(255.0 * encodeSrgb(root * root)));
        }
        prepare();
        return true;
    }

    static bool invert(const double* m, double* out) {
        const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                           m[2] * (m[3] * m[7] - m[4] * m[6]);
        if (!(std::abs(det) > 1e-12)) {
            return false;
        }
        out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
        out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
        out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
        out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
        out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
        out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
        out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
        out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
        out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
        return true;
    }

    void apply(const std::uint8_t* in, std::uint8_t* out, std::uint32_t count) const {
        if (wide) {
            alpha ? run<true, true>(in, out, count) : run<true, false>(in, out, count);
        } else {
            alpha ? run<false, true>(in, out, count) : run<false, false>(in, out, count);
        }
    }

  private:
    static constexpr std::size_t kRootSteps = 4096;
    // part[row][c][v]: sample v of channel c's share of sRGB's channel row, so that a point
    // costs nine look-ups and sums.
    std::vector<float> part;
    std::size_t codes = 0;

  public:
    void prepare() {
        codes = light[0].size();
        part.resize(9 * codes);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                for (std::size_t v = 0; v < codes; ++v) {
                    part[(3 * r + c) * codes + v] =
                        static_cast<float>(matrix[3 * r + c] * light[c][v]);
                }
            }
        }
    }

    // v within 0 and 1, and the square root of such a value, without branches (a photo's
    // colours beyond sRGB's come in no order a branch could predict) and without the library's
    // check for negative values.
    static float unit(float v) {
#if defined(__SSE__)
        return _mm_cvtss_f32(
            _mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()), _mm_set_ss(1.0f)));
#else
        return std::clamp(v, 0.0f, 1.0f);
#endif
    }
    static float root(float v) {
#if defined(__SSE__)
        return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
        return std::sqrt(v);
#endif
    }

    template <bool Wide, bool Alpha>
    void run(const std::uint8_t* in, std::uint8_t* out, std::uint32_t count) const {
        constexpr std::size_t stride = (Alpha ? 4u : 3u) * (Wide ? 2u : 1u);
        // Locals, and every result before the first store: a store of a byte may alias
        // anything, and would make the compiler load the tables' addresses again.
        const float* const p = part.data();
        const std::uint16_t* const wideCode = encode.data();
        const std::uint8_t* const rootCode = encodeRoot.data();
        const std::size_t n = codes;
        for (std::uint32_t k = 0; k < count; ++k, in += stride, out += stride) {
            std::size_t v[3];
            for (int c = 0; c < 3; ++c) {
                v[c] = Wide ? std::size_t{in[2 * c]} << 8 | in[2 * c + 1] : in[c];
            }
            std::uint8_t alpha[2] = {};
            if constexpr (Alpha) {
                alpha[0] = in[Wide ? 6 : 3];
                alpha[1] = Wide ? in[7] : 0;
            }
            std::uint16_t result[3];
            for (int r = 0; r < 3; ++r) {
                const float* t = p + 3 * r * n;
                // A conversion to int rather than size_t: one instruction, no branch.
                const float sum = unit(t[v[0]] + t[n + v[1]] + t[2 * n + v[2]]);
                if constexpr (Wide) {
                    result[r] = wideCode[static_cast<int>(sum * 65535.0f + 0.5f)];
                } else {
                    result[r] = rootCode[static_cast<int>(root(sum) * kRootSteps + 0.5f)];
                }
            }
            for (int r = 0; r < 3; ++r) {
                if constexpr (Wide) {
                    out[2 * r] = static_cast<std::uint8_t>(result[r] >> 8);
                    out[2 * r + 1] = static_cast<std::uint8_t>(result[r] & 0xFF);
                } else {
                    out[r] = static_cast<std::uint8_t>(result[r]);
                }
            }
            if constexpr (Alpha) {
                out[Wide ? 6 : 3] = alpha[0];
                if constexpr (Wide) {
                    out[7] = alpha[1];
                }
            }
        }
    }
};

struct ProfileConversion::Engine {
    Context context;
    cmsHTRANSFORM transform = nullptr;
    std::unique_ptr<Shaper> shaper;
    // 16-bit RGB through an 8-bit transform: Little CMS keeps its optimised path for 8 bits
    // only, whatever the profile; channels each point has (3 or 4) and the samples between.
    int narrowChannels = 0;
    std::vector<std::uint8_t> narrow;
    ~Engine() {
        if (transform != nullptr) {
            api().deleteTransform(transform);
        }
    }
};

std::unique_ptr<ProfileConversion> ProfileConversion::make(std::span<const std::uint8_t> icc,
                                                           Input input, int bytesPerSample,
                                                           std::string& note, Route route) {
    note.clear();
    const LcmsApi& a = api();
    if (!a.error.empty()) {
        note = a.error + "; das Bild gilt als sRGB.";
        return nullptr;
    }
    if (const std::string costly = profileTooCostly(icc); !costly.empty()) {
        note = "Das eingebettete Farbprofil ist zu aufwendig (" + costly +
               ") und wird nicht verwendet; das Bild gilt als sRGB.";
        return nullptr;
    }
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
    if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
        note = kUnreadable;
        return nullptr;
    }
    const bool grey = input == Input::Grey || input == Input::GreyAlpha;
    const bool cmyk = input == Input::Cmyk || input == Input::CmykInverted;
    const cmsColorSpaceSignature space = a.colorSpace(profile.handle);
    if (space != (grey ? cmsSigGrayData : cmyk ? cmsSigCmykData : cmsSigRgbData)) {
        note =
            "Das eingebettete Farbprofil passt nicht zu den Farben des Bildes; das Bild gilt "
            "als sRGB.";
        return nullptr;
    }
    if (!cmyk && isSrgb(engine->context, profile.handle)) {
        return nullptr;
    }
    const bool wide = bytesPerSample == 2 && !cmyk;
    if (route == Route::Fastest && (input == Input::Rgb || input == Input::Rgba) &&
        a.isMatrixShaper(profile.handle)) {
        auto shaper = std::make_unique<Shaper>();
        if (shaper->build(engine->context, profile.handle, wide, input == Input::Rgba)) {
            engine->shaper = std::move(shaper);
            std::unique_ptr<ProfileConversion> conversion(new ProfileConversion);
            conversion->engine_ = std::move(engine);
            return conversion;
        }
    }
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
    // A profile of tables (not curves and a matrix) at 16 bits: 8 bits a sample, within the
    // rounding of 8-bit pictures, rather than Little CMS's full pipeline for each point.
    const bool narrowed =
        wide && route == Route::Fastest && (input == Input::Rgb || input == Input::Rgba);
    if (narrowed) {
        format = input == Input::Rgb ? TYPE_RGB_8 : TYPE_RGBA_8;
        engine->narrowChannels = input == Input::Rgb ? 3 : 4;
    }
    format |= narrowed ? 0 : swap;
    const Profile target(grey ? createSrgbGrey(engine->context) : a.createSrgb(engine->context.id));
    if (target.handle == nullptr) {
        note = kUnreadable;
        return nullptr;
    }
    const cmsUInt32Number flags =
        input == Input::GreyAlpha || input == Input::Rgba ? cmsFLAGS_COPY_ALPHA : 0;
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

ProfileConversion::~ProfileConversion() = default;

void ProfileConversion::apply(const std::uint8_t* in, std::uint8_t* out,
                              std::uint32_t count) const {
    if (engine_->shaper != nullptr) {
        engine_->shaper->apply(in, out, count);
    } else if (engine_->narrowChannels != 0) {
        std::vector<std::uint8_t>& narrow = engine_->narrow;
        const std::size_t n = std::size_t{count} * engine_->narrowChannels;
        narrow.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned v = unsigned{in[2 * k]} << 8 | in[2 * k + 1];
            narrow[k] = static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
        }
        api().doTransform(engine_->transform, narrow.data(), narrow.data(), count);
        for (std::size_t k = 0; k < n; ++k) {
            // Alpha was copied through the 8 bits too: it keeps all 16 of its own.
            if (engine_->narrowChannels == 4 && k % 4 == 3) {
                out[2 * k] = in[2 * k];
                out[2 * k + 1] = in[2 * k + 1];
                continue;
            }
            out[2 * k] = narrow[k];
            out[2 * k + 1] = narrow[k];
        }
    } else {
        api().doTransform(engine_->transform, in, out, count);
    }
}

bool describesSrgb(std::span<const std::uint8_t> icc) {
    if (!api().error.empty() || icc.empty() || !profileTooCostly(icc).empty()) {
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

struct ProfileConversion::Engine {};

std::unique_ptr<ProfileConversion> ProfileConversion::make(std::span<const std::uint8_t>, Input,
                                                           int, std::string& note, Route) {
    note =
        "Farbprofile werden von diesem Build nicht unterstützt (ohne Little CMS übersetzt); das "
        "Bild gilt als sRGB.";
    return nullptr;
}

ProfileConversion::~ProfileConversion() = default;

void ProfileConversion::apply(const std::uint8_t*, std::uint8_t*, std::uint32_t) const {}

bool describesSrgb(std::span<const std::uint8_t>) {
    return false;
}

std::string profileTooCostly(std::span<const std::uint8_t>) {
    return {};
}

}  // namespace tamrilo

#endif
