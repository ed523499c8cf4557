// The tables from sRGB code values to linear light.
#include "import/tone/Shade.h"

#include <cmath>
#include <memory>

namespace tamrilo {

namespace {

// The sRGB transfer function, from a code value 0..1 to light 0..1.
double decodeSrgb(double v) {
    // A straight line near black, a power curve above it.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

const std::array<float, 256> kLinearLight8 = [] {
    std::array<float, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        t[v] = static_cast<float>(255.0 * decodeSrgb(v / 255.0));
    }
    // Set outright, so that rounding in pow cannot leave white a little below 255.
    t[255] = 255.0f;
    return t;
}();

// Must stay below kLinearLight8: within one source file such tables are initialised in the order
// they are defined, and this one copies from it.
const std::array<Shade, 256> kGreyShades = [] {
    std::array<Shade, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        t[v] = {static_cast<float>(v), kLinearLight8[v]};
    }
    return t;
}();

const WeightedLight kWeightedLight8 = [] {
    WeightedLight t{};
    for (unsigned v = 0; v < 256; ++v) {
        // Multiplied in float, as luminanceOf does, so that adding the three entries gives its
        // sum.
        t.r[v] = 0.2126f * kLinearLight8[v];
        t.g[v] = 0.7152f * kLinearLight8[v];
        t.b[v] = 0.0722f * kLinearLight8[v];
    }
    return t;
}();

float linearLight16(unsigned v) {
    // Built once, by the first call, even when several threads arrive together.
    static const std::unique_ptr<float[]> table = [] {
        auto t = std::make_unique<float[]>(65536);
        for (unsigned k = 0; k < 65536; ++k) {
            t[k] = static_cast<float>(255.0 * decodeSrgb(k / 65535.0));
        }
        t[65535] = 255.0f;
        return t;
    }();
    // Only the low 16 bits count, so 65536 reads entry 0 and no index leaves the table.
    return table[v & 0xFFFF];
}

}  // namespace tamrilo
