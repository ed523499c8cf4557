// How a decoder's samples become grey values in both tones: an embedded colour profile first
// (a profile that describes sRGB leaves them untouched), then the sRGB code value and the
// light for each point, laid on white.
#include <algorithm>

#include "import/decode/ColourProfile.h"
#include "import/decode/Decoder.h"
#include "import/decode/Exif.h"
#include "import/decode/RowPipe.h"

namespace tamrilo {

namespace {

// JPEG's YCbCr to RGB, rounded exactly as libjpeg does it.
constexpr long fix(double x) {
    // Fixed point with 16 fractional bits: 1.402 gives 91881. Adding 0.5 rounds correctly only for
    // positive x, so a negative factor is written -fix(0.34414) = -22554; fix(-0.34414) would give
    // -22553.
    return static_cast<long>(x * 65536 + 0.5);
}
// Half of 65536, added before a shift by 16 so that the result is rounded to the nearest instead
// of down.
constexpr long kHalf = 1L << 15;

unsigned clamp255(long v) {
    return static_cast<unsigned>(std::clamp(v, 0L, 255L));
}

void yccToRgb(const std::uint8_t* p, std::uint8_t* rgb) {
    const long y = p[0];
    const long cb = p[1] - 128L;
    const long cr = p[2] - 128L;
    // With y 200 and cr 100 the product part is (9188100 + 32768) >> 16 = 140, and the sum 340 is
    // clamped to 255. For a negative cr the shift rounds down, so the added half still rounds to
    // the nearest.
    rgb[0] = static_cast<std::uint8_t>(clamp255(y + ((fix(1.40200) * cr + kHalf) >> 16)));
    // Both green products are summed before the one shift, with a single half: rounding each by
    // itself could differ by one.
    rgb[1] = static_cast<std::uint8_t>(
        clamp255(y + ((-fix(0.34414) * cb + kHalf - fix(0.71414) * cr) >> 16)));
    rgb[2] = static_cast<std::uint8_t>(clamp255(y + ((fix(1.77200) * cb + kHalf) >> 16)));
}

// libjpeg's grey of an RGB point.
float jpegGrey(const std::uint8_t* p) {
    // The three factors are 19595, 38470 and 7471, together exactly 65536, so a point with three
    // equal samples keeps their value and white stays 255.
    return static_cast<float>(
        (fix(0.29900) * p[0] + fix(0.58700) * p[1] + fix(0.11400) * p[2] + kHalf) >> 16);
}

// Names the samples as the conversion receives them, not as the decoder gives them: YCbCr counts
// as Rgb because convert runs yccToRgb first. Palette and Bgr also end at Rgb, but convert never
// applies a conversion to them.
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
        case Samples::Palette:
        case Samples::Bgr:
            break;
    }
    return ProfileConversion::Input::Rgb;
}

// 16-bit samples: the code value from the high byte (as libpng's stripping to 8 bits takes
// it), the light from all 16 bits.
Shade wideGrey(const std::uint8_t* p) {
    // The high byte comes first: the bytes 0x80 0xFF give the code value 128 and the light of
    // 0x80FF = 33023.
    return {static_cast<float>(p[0]), linearLight16(p[0] << 8 | p[1])};
}
Shade wideRgb(const std::uint8_t* p) {
    // The high bytes of red, green and blue lie at 0, 2 and 4, each followed by its low byte.
    return {lumaOf(p[0], p[2], p[4]),
            luminanceOf(linearLight16(p[0] << 8 | p[1]), linearLight16(p[2] << 8 | p[3]),
                        linearLight16(p[4] << 8 | p[5]))};
}

}  // namespace

RowSink::RowSink(ScaledPicture& picture, Fit fit, Orientation turn, const std::atomic<bool>* stop)
    : picture_(picture), fit_(fit), turn_(turn), stop_(stop) {}

RowSink::~RowSink() = default;

void RowSink::useExif(std::span<const std::uint8_t> tiff) {
    const ExifOrientation exif = readExifOrientation(tiff);
    if (!exif.problem.empty()) {
        warn(exif.problem);
    }
    stored_ = exifOrientation(exif.value);
}

// Keeps a copy of the profile's bytes, because the conversion can be built only when the first row
// tells the layout and the sample size. Any conversion from an earlier profile is dropped.
void RowSink::useProfile(std::span<const std::uint8_t> icc) {
    profile_.assign(icc.begin(), icc.end());
    profileTried_ = false;
    conversion_.reset();
}

// Builds the conversion at the first row after useProfile, and does nothing for later ones. The
// conversion is therefore fixed to that row's layout and sample size, and the rows that follow
// must keep both. If make gives none, convert uses the samples as they are.
void RowSink::rowArrived(Samples layout, int bytesPerSample) {
    if (!profile_.empty() && !profileTried_) {
        profileTried_ = true;
        std::string note;
        conversion_ = ProfileConversion::make(profile_, inputOf(layout), bytesPerSample, note);
        if (!note.empty()) {
            warn(note);
        }
        profile_ = {};
    }
}

void RowSink::toGrey(std::uint8_t* samples, std::uint32_t count, Samples layout, int bytesPerSample,
                     Shade* out) {
    // This must come before convert, which only looks at conversion_ and would otherwise leave the
    // first row without its profile.
    rowArrived(layout, bytesPerSample);
    convert(samples, count, layout, bytesPerSample, out);
}

// Turns count points into Shades, through the profile's conversion where there is one. Layouts
// that keep their size are converted in place, so the caller's samples are overwritten and must
// not be passed in a second time.
void RowSink::convert(std::uint8_t* samples, std::uint32_t count, Samples layout,
                      int bytesPerSample, Shade* out) {
    const std::uint8_t* p = samples;
    // Palette samples are indices, not colours, so a conversion would make nonsense of them; Bgr
    // rows also pass by it.
    if (conversion_ != nullptr && layout != Samples::Palette && layout != Samples::Bgr) {
        switch (layout) {
            case Samples::YCbCr:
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
                // Four ink samples become three of RGB, so the result needs a buffer of its own,
                // and p moves there.
                converted_.resize(std::size_t{3} * count);
                conversion_->apply(samples, converted_.data(), count);
                p = converted_.data();
                layout = Samples::Rgb;
                break;
            case Samples::JpegRgb:
                conversion_->apply(samples, samples, count);
                // From here on the samples count as plain RGB, so the last switch takes shadeOfRgb
                // for both tones instead of jpegGrey.
                layout = Samples::Rgb;
                break;
            default:
                // Grey, GreyAlpha, Rgb and Rgba come out in the layout they had, so neither p nor
                // layout changes.
                conversion_->apply(samples, samples, count);
                break;
        }
    }
    // One loop per layout, so that nothing is decided per point.
    const auto each = [&](std::size_t stride, auto point) {
        // This moves p itself, so each can run only once per call.
        for (std::uint32_t k = 0; k < count; ++k, p += stride) {
            out[k] = point(p);
        }
    };
    // Only Grey, GreyAlpha, Rgb and Rgba have a 16-bit form below; the other layouts are read as
    // single bytes whatever bytesPerSample says.
    const bool wide = bytesPerSample == 2;
    switch (layout) {
        case Samples::Grey:
            if (wide) {
                each(2, wideGrey);
            } else {
                each(1, [](const std::uint8_t* q) { return shadeOfGrey(q[0]); });
            }
            break;
        case Samples::GreyAlpha:
            if (wide) {
                // Bytes 0 and 1 are the grey, 2 and 3 the alpha, of which only the high byte is
                // used.
                each(4, [](const std::uint8_t* q) { return onWhite(wideGrey(q), q[2]); });
            } else {
                each(2, [](const std::uint8_t* q) { return onWhite(shadeOfGrey(q[0]), q[1]); });
            }
            break;
        case Samples::Rgb:
            if (wide) {
                each(6, wideRgb);
            } else {
                each(3, [](const std::uint8_t* q) { return shadeOfRgb(q[0], q[1], q[2]); });
            }
            break;
        case Samples::Rgba:
            if (wide) {
                each(8, [](const std::uint8_t* q) { return onWhite(wideRgb(q), q[6]); });
            } else {
                each(4, [](const std::uint8_t* q) {
                    return onWhite(shadeOfRgb(q[0], q[1], q[2]), q[3]);
                });
            }
            break;
        case Samples::YCbCr:
            // Reached only without a conversion. The Y sample is already the code value and is
            // taken unchanged; only the light needs the way through RGB.
            each(3, [](const std::uint8_t* q) {
                std::uint8_t rgb[3];
                yccToRgb(q, rgb);
                return Shade{static_cast<float>(q[0]), shadeOfRgb(rgb[0], rgb[1], rgb[2]).light};
            });
            break;
        case Samples::JpegRgb:
            each(3, [](const std::uint8_t* q) {
                return Shade{jpegGrey(q), shadeOfRgb(q[0], q[1], q[2]).light};
            });
            break;
        case Samples::Palette:
            each(1, [this](const std::uint8_t* q) { return palette_[q[0]]; });
            break;
        case Samples::Bgr:
            each(3, [](const std::uint8_t* q) { return shadeOfRgb(q[2], q[1], q[0]); });
            break;
        case Samples::Cmyk:
        case Samples::CmykInverted: {
            // The formula below wants 255 to mean no ink, as CmykInverted has it. Example for
            // Cmyk: c 51 becomes 204 and key 127 becomes 128, so red is 204 * 128 / 255 = 102.
            const bool full = layout == Samples::Cmyk;  // 255 is full ink
            each(4, [full](const std::uint8_t* q) {
                unsigned c = q[0], m = q[1], y = q[2], key = q[3];
                if (full) {
                    c = 255 - c, m = 255 - m, y = 255 - y, key = 255 - key;
                }
                return shadeOfRgb(c * key / 255, m * key / 255, y * key / 255);
            });
            break;
        }
    }
}

}  // namespace tamrilo
