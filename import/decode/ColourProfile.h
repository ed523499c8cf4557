// Embedded colour profiles, converted to sRGB with Debian's Little CMS 2 (liblcms2), which is
// loaded when the first file with a profile arrives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tamrilo {

class ProfileConversion {
  public:
    // The samples a conversion takes; 16-bit samples are big-endian, as in PNG.
    enum class Input { Grey, GreyAlpha, Rgb, Rgba, Cmyk, CmykInverted };

    // The conversion of such samples from `icc` to sRGB. Null with `note` empty when the
    // profile describes sRGB, so that the points stay exactly as they are; null with `note`
    // set (German) when the profile cannot be used and the picture is taken as sRGB.
    // An RGB profile of tone curves and a matrix is converted with tables of its own, which
    // cost the same for every such profile; LittleCms takes Little CMS's transform for it
    // too (for comparison).
    enum class Route { Fastest, LittleCms };
    static std::unique_ptr<ProfileConversion> make(std::span<const std::uint8_t> icc, Input input,
                                                   int bytesPerSample, std::string& note,
                                                   Route route = Route::Fastest);
    ~ProfileConversion();
    ProfileConversion(const ProfileConversion&) = delete;
    ProfileConversion& operator=(const ProfileConversion&) = delete;

    // count points from in to out, in the same layout (alpha copied), except that CMYK
    // becomes 8-bit RGB. in and out may be the same buffer, but not for CMYK.
    void apply(const std::uint8_t* in, std::uint8_t* out, std::uint32_t count) const;

  private:
    ProfileConversion() = default;
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// Whether the profile describes sRGB or sRGB's grey, within rounding: its colorants and tone
// curves give every 8-bit value back as sRGB would. False for a profile that cannot be read.
bool describesSrgb(std::span<const std::uint8_t> icc);

// Why the profile's structure is beyond what any real profile needs (too many stages, curve
// segments or table values, counted as its tags name them), in German; empty when within the
// budget. Read from the bytes alone, before Little CMS builds anything.
std::string profileTooCostly(std::span<const std::uint8_t> icc);

}  // namespace tamrilo
