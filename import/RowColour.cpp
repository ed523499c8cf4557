// How a decoder's samples become grey values in both tones: an embedded colour profile first
// (a profile that describes sRGB leaves them untouched), then the sRGB code value and the
// light for each point, laid on white.
#include <algorithm>

#include "import/ColourProfile.h"
#include "import/Decoder.h"
#include "import/Exif.h"

namespace tamrilo {

namespace {

// JPEG's YCbCr to RGB, rounded exactly as libjpeg does it.
constexpr long fix(double x) {
    // Scales a factor to 16 fractional bits: 1.40200 gives 91881. The cast cuts towards zero, so
    // adding 0.5 rounds properly only for x of zero or more; yccToRgb therefore negates the
    // result, not the argument.
    return static_cast<long>(x * 65536 + 0.5);
}
constexpr long kHalf = 1L << 15;

unsigned clamp255(long v) {
    return static_cast<unsigned>(std::clamp(v, 0L, 255L));
}

void yccToRgb(const std::uint8_t* p, std::uint8_t* rgb) {
    const long y = p[0];
    const long cb = p[1] - 128L;
    const long cr = p[2] - 128L;
    // Chroma is centred on 128, so the sum can leave 0..255 and must be clamped before the cast,
    // or it would wrap. With y = 100 and a stored cr of 228, (91881 * 100 + 32768) >> 16 is 140
    // and red becomes 240.
    rgb[0] = static_cast<std::uint8_t>(clamp255(y + ((fix(1.40200) * cr + kHalf) >> 16)));
    // Both products share one kHalf and one shift, so green is rounded once, not twice.
    rgb[1] = static_cast<std::uint8_t>(
        clamp255(y + ((-fix(0.34414) * cb + kHalf - fix(0.71414) * cr) >> 16)));
    rgb[2] = static_cast<std::uint8_t>(clamp255(y + ((fix(1.77200) * cb + kHalf) >> 16)));
}

// libjpeg's grey of an RGB point.
float jpegGrey(const std::uint8_t* p) {
    // The three scaled weights, 19595, 38470 and 7471, add up to exactly 65536: white stays 255
    // and no clamp is needed.
    return static_cast<float>(
        (fix(0.29900) * p[0] + fix(0.58700) * p[1] + fix(0.11400) * p[2] + kHalf) >> 16);
}

ProfileConversion::Input inputOf(Samples layout) {
    switch (layout) {
        case Samples::Grey:
            return ProfileConversion::Input::Grey;
        case Samples::GreyAlpha:
            return ProfileConversion::Input::GreyAlpha;
        case Samples::Rgba:
            return ProfileConversion::Input::Rgba;
        case Samples::Cmyk:
            return ProfileConversion::Input::Cmyk;
        case Samples::CmykInverted:
            return ProfileConversion::Input::CmykInverted;
        case Samples::Rgb:
        case Samples::YCbCr:
        case Samples::JpegRgb:
            break;
    }
    // YCbCr counts as RGB here because toGrey turns it into RGB before the profile is applied.
    return ProfileConversion::Input::Rgb;
}

// 16-bit samples: the code value from the high byte (as libpng's stripping to 8 bits takes
// it), the light from all 16 bits.
Shade wideGrey(const std::uint8_t* p) {
    // Samples are big-endian: bytes 0x12 0x34 give the code value 18 and the light of 4660.
    return {static_cast<float>(p[0]), linearLight16(p[0] << 8 | p[1])};
}
Shade wideRgb(const std::uint8_t* p) {
    return {lumaOf(p[0], p[2], p[4]),
            luminanceOf(linearLight16(p[0] << 8 | p[1]), linearLight16(p[2] << 8 | p[3]),
                        linearLight16(p[4] << 8 | p[5]))};
}

}  // namespace

RowSink::RowSink(ScaledPicture& picture, Fit fit, Orientation turn)
    : picture_(picture), fit_(fit), turn_(turn) {}

RowSink::~RowSink() = default;

void RowSink::useExif(std::span<const std::uint8_t> tiff) {
    const ExifOrientation exif = readExifOrientation(tiff);
    if (!exif.problem.empty()) {
        // A problem only warns; the value that came with it still sets the orientation.
        warn(exif.problem);
    }
    stored_ = exifOrientation(exif.value);
}

void RowSink::useProfile(std::span<const std::uint8_t> icc) {
    // The bytes are copied, and the conversion waits for the first toGrey, where layout and depth
    // are known.
    profile_.assign(icc.begin(), icc.end());
    profileTried_ = false;
    conversion_.reset();
}

// Writes count shades to out, and may overwrite samples when a profile applies. The first call
// after useProfile fixes the conversion's layout and depth, so later rows must come in the same
// form.
void RowSink::toGrey(std::uint8_t* samples, std::uint32_t count, Samples layout, int bytesPerSample,
                     Shade* out) {
    if (!profile_.empty() && !profileTried_) {
        // Set before the attempt, so a profile that yields no conversion is neither tried nor
        // warned about again for each row; the samples then pass unconverted.
        profileTried_ = true;
        std::string note;
        conversion_ = ProfileConversion::make(profile_, inputOf(layout), bytesPerSample, note);
        if (!note.empty()) {
            warn(note);
        }
        profile_ = {};
    }
    const std::uint8_t* p = samples;
    if (conversion_ != nullptr) {
        switch (layout) {
            case Samples::YCbCr:
                // Converted in a buffer of its own, which leaves the decoder's row as it was.
                // Switching layout to Rgb makes the loop below read the result, not the old Y.
                converted_.resize(std::size_t{3} * count);
                for (std::uint32_t k = 0; k < count; ++k) {
                    yccToRgb(samples + 3 * k, &converted_[3 * k]);
                }
                conversion_->apply(converted_.data(), converted_.data(), count);
                p = converted_.data();
                layout = Samples::Rgb;
                break;
            case Samples::Cmyk:
            case Samples::CmykInverted:
                // Four samples a point go in and three come out, so the loop must step through
                // this buffer as RGB.
                converted_.resize(std::size_t{3} * count);
                conversion_->apply(samples, converted_.data(), count);
                p = converted_.data();
                layout = Samples::Rgb;
                break;
            case Samples::JpegRgb:
                conversion_->apply(samples, samples, count);
                // After the profile, libjpeg's grey of the old values no longer applies.
                layout = Samples::Rgb;
                break;
            default:
                conversion_->apply(samples, samples, count);
                break;
        }
    }
    const bool wide = bytesPerSample == 2;
    for (std::uint32_t k = 0; k < count; ++k) {
        switch (layout) {
            case Samples::Grey:
                out[k] = wide ? wideGrey(p) : shadeOfGrey(p[0]);
                p += wide ? 2 : 1;
                break;
            case Samples::GreyAlpha:
                // Of a 16-bit alpha only the high byte counts: p[2] here, p[6] after three colour
                // samples.
                out[k] = wide ? onWhite(wideGrey(p), p[2]) : onWhite(shadeOfGrey(p[0]), p[1]);
                p += wide ? 4 : 2;
                break;
            case Samples::Rgb:
                out[k] = wide ? wideRgb(p) : shadeOfRgb(p[0], p[1], p[2]);
                p += wide ? 6 : 3;
                break;
            case Samples::Rgba:
                out[k] =
                    wide ? onWhite(wideRgb(p), p[6]) : onWhite(shadeOfRgb(p[0], p[1], p[2]), p[3]);
                p += wide ? 8 : 4;
                break;
            case Samples::YCbCr: {
                std::uint8_t rgb[3];
                yccToRgb(p, rgb);
                // Y already is the grey code value; only the light needs the detour through RGB.
                out[k] = {static_cast<float>(p[0]), shadeOfRgb(rgb[0], rgb[1], rgb[2]).light};
                p += 3;
                break;
            }
            case Samples::JpegRgb:
                out[k] = {jpegGrey(p), shadeOfRgb(p[0], p[1], p[2]).light};
                p += 3;
                break;
            case Samples::Cmyk:
            case Samples::CmykInverted: {
                unsigned c = p[0], m = p[1], y = p[2], key = p[3];
                if (layout == Samples::Cmyk) {
                    // From here 255 means no ink, as CmykInverted stores it. Cmyk 55, 0, 0 with
                    // key 105 becomes 200, 255, 255 and 150, which gives RGB 117, 150, 150.
                    c = 255 - c, m = 255 - m, y = 255 - y, key = 255 - key;
                }
                out[k] = shadeOfRgb(c * key / 255, m * key / 255, y * key / 255);
                p += 4;
                break;
            }
        }
    }
}

}  // namespace tamrilo
