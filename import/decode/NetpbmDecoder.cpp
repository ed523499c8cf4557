// PBM, PGM, PPM and PAM, plain and raw: the first picture of the file.
#include <string>
#include <vector>

#include "image/ShownText.h"
#include "import/decode/Decoder.h"

namespace tamrilo {

namespace {

class Reader {
  public:
    explicit Reader(Bytes data) : data_(data) {}
    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return data_.size() - pos_; }
    const std::uint8_t* here() const { return data_.data() + pos_; }
    void skip(std::size_t n) { pos_ += std::min(n, left()); }

    static bool isSpace(std::uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // White space and comments from '#' to the end of the line.
    void skipSpace() {
        while (!atEnd()) {
            if (data_[pos_] == '#') {
                while (!atEnd() && data_[pos_] != '\n' && data_[pos_] != '\r') {
                    ++pos_;
                }
            } else if (isSpace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }
    // A decimal number after white space, no larger than max. A number longer than any
    // valid one is refused at once, without reading on.
    enum class Read { Ok, Missing, TooLarge };
    Read number(std::uint64_t& value, std::uint64_t max) {
        skipSpace();
        numberStart_ = pos_;
        value = 0;
        while (!atEnd() && data_[pos_] >= '0' && data_[pos_] <= '9') {
            if (pos_ - numberStart_ == kMaxDigits) {
                return Read::TooLarge;
            }
            value = value * 10 + (data_[pos_++] - '0');
        }
        if (pos_ == numberStart_) {
            return Read::Missing;
        }
        return value > max ? Read::TooLarge : Read::Ok;
    }
    // The digits of the last number, as written; cut with "…" when it was too long.
    std::string written() const {
        std::string digits(data_.begin() + numberStart_, data_.begin() + pos_);
        const bool cut = pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9';
        return "»" + digits + (cut ? "…" : "") + "«";
    }
    // One '0' or '1' of a plain PBM, which needs no white space between them.
    bool bit(unsigned& value) {
        skipSpace();
        if (atEnd() || (data_[pos_] != '0' && data_[pos_] != '1')) {
            return false;
        }
        value = data_[pos_++] - '0';
        return true;
    }
    // A header word of at most kMaxWord characters; a longer one is cut with "…" and not read
    // on, since no valid word is that long.
    std::string word() {
        std::string w;
        while (!atEnd() && !isSpace(data_[pos_])) {
            if (w.size() == kMaxWord) {
                return w + "…";
            }
            w += static_cast<char>(data_[pos_++]);
        }
        return w;
    }
    // Passes over the rest of the line without keeping it.
    void skipLine() {
        while (!atEnd() && data_[pos_] != '\n') {
            ++pos_;
        }
    }

  private:
    // Far more digits than any value that fits, and more characters than any PAM keyword.
    static constexpr std::size_t kMaxDigits = 19;
    static constexpr std::size_t kMaxWord = 20;

    Bytes data_;
    std::size_t pos_ = 0;
    std::size_t numberStart_ = 0;
};

struct Header {
    char kind = 0;  // '1' to '7'
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t maxval = 1;
    std::uint64_t depth = 1;  // samples per point
    bool alpha = false;
};

constexpr std::uint64_t kMaxNumber = 0xFFFFFFFFu;

// One number of the header; false with the reason set when it is missing or out of range.
bool headerNumber(Reader& in, std::uint64_t& value, std::uint64_t max, const char* what,
                  std::string& reason) {
    switch (in.number(value, max)) {
        case Reader::Read::Ok:
            return true;
        case Reader::Read::Missing:
            reason = std::string(what) + " fehlt im Kopf";
            return false;
        case Reader::Read::TooLarge:
            reason =
                std::string(what) + " " + in.written() + " ist größer als " + std::to_string(max);
            return false;
    }
    return false;
}

bool readPamHeader(Reader& in, Header& h, std::string& reason) {
    bool haveWidth = false, haveHeight = false, haveDepth = false, haveMax = false;
    for (;;) {
        in.skipSpace();
        if (in.atEnd()) {
            reason = "der Kopf endet ohne ENDHDR";
            return false;
        }
        const std::string key = in.word();
        if (key == "ENDHDR") {
            // Exactly one line end follows before the samples.
            if (!in.atEnd() && *in.here() == '\r') {
                in.skip(1);
            }
            in.skip(1);
            break;
        }
        bool read = true;
        if (key == "TUPLTYPE") {
            in.skipLine();  // the depth and maxval say all that is needed
        } else if (key == "WIDTH") {
            read = haveWidth = headerNumber(in, h.width, kMaxNumber, "WIDTH", reason);
        } else if (key == "HEIGHT") {
            read = haveHeight = headerNumber(in, h.height, kMaxNumber, "HEIGHT", reason);
        } else if (key == "DEPTH") {
            read = haveDepth = headerNumber(in, h.depth, 4, "DEPTH", reason);
        } else if (key == "MAXVAL") {
            read = haveMax = headerNumber(in, h.maxval, 65535, "MAXVAL", reason);
        } else {
            reason = "unbekannte Kopfzeile »" + escapeControls(key) + "«";
            return false;
        }
        if (!read) {
            return false;
        }
    }
    if (!haveWidth || !haveHeight || !haveDepth || !haveMax || h.depth == 0 || h.maxval == 0) {
        reason = "WIDTH, HEIGHT, DEPTH (1 bis 4) oder MAXVAL (1 bis 65535) fehlt";
        return false;
    }
    h.alpha = h.depth == 2 || h.depth == 4;
    return true;
}

bool readHeader(Reader& in, Header& h, std::string& reason) {
    in.skip(1);  // 'P'
    h.kind = static_cast<char>(*in.here());
    in.skip(1);
    if (h.kind == '7') {
        return readPamHeader(in, h, reason);
    }
    if (!headerNumber(in, h.width, kMaxNumber, "die Breite", reason) ||
        !headerNumber(in, h.height, kMaxNumber, "die Höhe", reason)) {
        return false;
    }
    const bool bitmap = h.kind == '1' || h.kind == '4';
    if (!bitmap &&
        (!headerNumber(in, h.maxval, 65535, "der Höchstwert", reason) || h.maxval == 0)) {
        if (reason.empty()) {
            reason = "der Höchstwert ist 0";
        }
        return false;
    }
    h.depth = (h.kind == '3' || h.kind == '6') ? 3 : 1;
    // A single white space character ends the header of a raw file.
    if (h.kind >= '4') {
        in.skip(1);
    }
    return true;
}

// Grey of one point from its samples scaled to 0..255; the light from 16 bits where there
// are more than 8.
Shade greyOf(const Header& h, const unsigned* s) {
    auto scaleTo = [&](unsigned v, std::uint64_t top) {
        return static_cast<unsigned>((std::min<std::uint64_t>(v, h.maxval) * top + h.maxval / 2) /
                                     h.maxval);
    };
    auto scale = [&](unsigned v) { return scaleTo(v, 255); };
    auto light = [&](unsigned v) { return linearLight16(scaleTo(v, 65535)); };
    const bool wide = h.maxval > 255;
    if (h.depth >= 3) {
        Shade v = shadeOfRgb(scale(s[0]), scale(s[1]), scale(s[2]));
        if (wide) {
            v.light = luminanceOf(light(s[0]), light(s[1]), light(s[2]));
        }
        return h.alpha ? onWhite(v, scale(s[3])) : v;
    }
    Shade v = shadeOfGrey(scale(s[0]));
    if (wide) {
        v.light = light(s[0]);
    }
    return h.alpha ? onWhite(v, scale(s[1])) : v;
}

}  // namespace

void decodeNetpbm(Bytes data, RowSink& sink) {
    Reader in(data);
    Header h;
    std::string reason;
    if (!readHeader(in, h, reason)) {
        sink.fail(reason);
        return;
    }
    if (!sink.start(static_cast<std::uint32_t>(h.width), static_cast<std::uint32_t>(h.height))) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(h.width);
    std::vector<Shade> row(width);
    const bool plain = h.kind <= '3';
    const std::size_t sampleBytes = h.maxval > 255 ? 2 : 1;
    // The next row into row; false when the data end in it, or with `bad` set when a sample is
    // above the maximum.
    std::string bad;
    auto tooLarge = [&](const std::string& value) {
        bad = "ist der Wert " + value + " größer als der Höchstwert " + std::to_string(h.maxval);
        return false;
    };
    auto readRow = [&]() {
        if (h.kind == '4') {
            const std::size_t rowBytes = (std::size_t{width} + 7) / 8;
            if (in.left() < rowBytes) {
                return false;
            }
            const std::uint8_t* p = in.here();
            for (std::uint32_t x = 0; x < width; ++x) {
                row[x] = packedIndex(p, x, 1) ? Shade{0.0f, 0.0f} : kWhite;
            }
            in.skip(rowBytes);
        } else if (h.kind == '1') {
            for (std::uint32_t x = 0; x < width; ++x) {
                unsigned b = 0;
                if (!in.bit(b)) {
                    return false;
                }
                row[x] = b ? Shade{0.0f, 0.0f} : kWhite;
            }
        } else if (plain) {
            for (std::uint32_t x = 0; x < width; ++x) {
                unsigned s[4] = {};
                for (std::uint64_t c = 0; c < h.depth; ++c) {
                    std::uint64_t v = 0;
                    const Reader::Read read = in.number(v, h.maxval);
                    if (read != Reader::Read::Ok) {
                        return read == Reader::Read::TooLarge ? tooLarge(in.written()) : false;
                    }
                    s[c] = static_cast<unsigned>(v);
                }
                row[x] = greyOf(h, s);
            }
        } else {
            const std::size_t rowBytes = std::size_t{width} * h.depth * sampleBytes;
            if (in.left() < rowBytes) {
                return false;
            }
            const std::uint8_t* p = in.here();
            for (std::uint32_t x = 0; x < width; ++x) {
                unsigned s[4] = {};
                for (std::uint64_t c = 0; c < h.depth; ++c) {
                    s[c] = sampleBytes == 2 ? (p[0] << 8 | p[1]) : p[0];
                    p += sampleBytes;
                    if (s[c] > h.maxval) {
                        return tooLarge(std::to_string(s[c]));
                    }
                }
                row[x] = greyOf(h, s);
            }
            in.skip(rowBytes);
        }
        return true;
    };
    for (std::uint32_t y = 0; y < h.height && !sink.stopped(); ++y) {
        if (!readRow()) {
            const std::string row = "in Zeile " + std::to_string(y + 1);
            sink.fail(bad.empty() ? "die Daten enden " + row : row + " " + bad);
            return;
        }
        sink.addRow(y, row.data(), width);
    }
}

}  // namespace tamrilo
