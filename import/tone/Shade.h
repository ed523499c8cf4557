// A point's grey value both ways the import can mix points: as an sRGB code value and as
// linear light, each on the scale 0 dark to 255 light, so that black and white are the same
// either way.
#pragma once

#include <array>
#include <cstdint>

namespace tamrilo {

struct Shade {
    float code = 255.0f;   // the sRGB code value, as the import always took it
    float light = 255.0f;  // the light it stands for
};

inline constexpr Shade kWhite{255.0f, 255.0f};

// Light of each 8-bit sRGB code value, 0 to 255, and each grey's shade; made before main, a
// few microseconds, so that the points' loops read them without a check.
extern const std::array<float, 256> kLinearLight8;
extern const std::array<Shade, 256> kGreyShades;
inline const std::array<float, 256>& linearLight8() {
    return kLinearLight8;
}
// Each 8-bit code value's light times its Rec. 709 weight, the products luminanceOf forms.
struct WeightedLight {
    std::array<float, 256> r, g, b;
};
extern const WeightedLight kWeightedLight8;
// Light of a 16-bit sRGB code value, 0 to 255; the table is made on first use.
float linearLight16(unsigned v);

// Grey value of a colour of 8-bit samples, with the usual luma weights; exact for black and
// white. The product with a thousandth in double precision rounds to the same float as the
// division by 1000 for every sum of 8-bit samples (checked over all of them), without the
// division's cost on every point.
inline float lumaOf(unsigned r, unsigned g, unsigned b) {
    return static_cast<float>(static_cast<double>(299 * r + 587 * g + 114 * b) * 0.001);
}

// Luminance of linear light with the Rec. 709 weights; a grey keeps its light exactly.
inline float luminanceOf(float r, float g, float b) {
    if (r == g && g == b) {
        return r;
    }
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    return y < 255.0f ? y : 255.0f;
}

// 8-bit sRGB samples.
inline Shade shadeOfGrey(unsigned v) {
    return kGreyShades[v & 0xFF];
}
// luminanceOf of the samples' light from the weighted tables, the same sums in the same order,
// and the grey chosen without a branch, as photos mix both in no order.
inline Shade shadeOfRgb(unsigned r, unsigned g, unsigned b) {
    const WeightedLight& w = kWeightedLight8;
    const float y = w.r[r & 0xFF] + w.g[g & 0xFF] + w.b[b & 0xFF];
    const float mixed = y < 255.0f ? y : 255.0f;
    const bool grey = (((r ^ g) | (g ^ b)) & 0xFF) == 0;
    return {lumaOf(r, g, b), grey ? kLinearLight8[r & 0xFF] : mixed};
}

// A grey value v (0..255) with coverage a (0..255), laid on white.
inline float onWhite(float v, unsigned a) {
    return a == 255 ? v : 255.0f - (255.0f - v) * static_cast<float>(a) / 255.0f;
}
// Either way alike: on the light scale this lays the light itself on white.
inline Shade onWhite(Shade s, unsigned a) {
    return {onWhite(s.code, a), onWhite(s.light, a)};
}

}  // namespace tamrilo
