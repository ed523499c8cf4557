#include "screen/Screen.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tamrilo {

namespace {

constexpr int kStartColumn = 0;
constexpr int kStartRow = 7;

// Reads one line left to right; every failure names what was expected where.
class LineParser {
  public:
    explicit LineParser(std::string_view line) : line_(line) {}

    bool atEnd() const { return pos_ == line_.size(); }
    char peek() const { return atEnd() ? '\0' : line_[pos_]; }
    void skip() { ++pos_; }

    bool take(std::string_view word) {
        if (line_.substr(pos_, word.size()) != word) {
            return false;
        }
        pos_ += word.size();
        return true;
    }

    // Decimal digits: their value, which saturates far above every limit so that a long
    // number cannot wrap, and the digits as written, which the reasons quote (a long number
    // cut with "…", so that a reason stays one line).
    static constexpr std::size_t kShownDigits = 20;
    struct Number {
        unsigned value = 0;
        std::string written;
    };
    std::optional<Number> number() {
        const std::size_t start = pos_;
        unsigned value = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            value = value > 100000 ? value : value * 10 + static_cast<unsigned>(peek() - '0');
            ++pos_;
        }
        if (pos_ == start) {
            return std::nullopt;
        }
        const std::size_t digits = pos_ - start;
        return Number{value, std::string(line_.substr(start, std::min(digits, kShownDigits))) +
                                 (digits > kShownDigits ? "…" : "")};
    }

    // "an Stelle 12 („x“)" or "am Zeilenende", for the reasons.
    std::string here() const {
        if (atEnd()) {
            return "am Zeilenende";
        }
        const auto c = static_cast<unsigned char>(peek());
        std::string shown;
        if (c < 0x20 || c >= 0x7F) {
            // Control characters and stray bytes of other encodings, readable in any terminal.
            static const char kHex[] = "0123456789ABCDEF";
            shown = std::string("Byte 0x") + kHex[c >> 4] + kHex[c & 15];
        } else {
            shown = "„" + std::string(1, static_cast<char>(c)) + "“";
        }
        return "an Stelle " + std::to_string(pos_ + 1) + " (" + shown + ")";
    }

  private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

struct Cursor {
    int column = kStartColumn;
    int row = kStartRow;  // bottom dot of the next column pattern
};

void drawColumn(Screen& screen, const Cursor& cursor, unsigned value, const BasicRules& rules) {
    for (int bit = 0; bit < 8; ++bit) {
        const int x = cursor.column;
        const int y = cursor.row - 7 + bit;
        const bool dark = (value >> bit & 1u) != 0;
        if ((dark || rules.gprintReplaces) && x >= 0 && x < screen.width && y >= 0 &&
            y < screen.height) {
            screen.dots[y][x] = dark;
        }
    }
}

// The value of a hexadecimal digit, of either case where the machine takes both, or -1.
int hexDigit(char c, bool lowerCase) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (lowerCase && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Without a ';' after its last column, a GPRINT leaves the next one to start at column 0 of
// the same row, as the machine does.
void endWithoutSemicolon(Cursor& at) {
    at.column = 0;
}

// The values of a GPRINT as decimal numbers, each followed by ';' except perhaps the last.
std::string drawDecimal(LineParser& p, Screen& drawn, Cursor& at, const BasicRules& rules) {
    while (true) {
        const auto value = p.number();
        if (!value) {
            return "statt eines Wertes steht " + p.here();
        }
        if (value->value > 255) {
            return "Wert " + value->written + " ist größer als 255";
        }
        drawColumn(drawn, at, value->value, rules);
        ++at.column;  // past the right edge the dots are dropped
        if (p.atEnd()) {
            endWithoutSemicolon(at);
            return {};
        }
        if (!p.take(";")) {
            return "nach dem Wert " + value->written + " fehlt „;“, " + p.here();
        }
        if (p.atEnd()) {
            return {};
        }
    }
}

// The values of a GPRINT as one string of two hexadecimal digits per column, perhaps
// followed by ';'; the opening quote has been read.
std::string drawHex(LineParser& p, Screen& drawn, Cursor& at, const BasicRules& rules) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (!p.atEnd() && p.peek() != '"') {
        const int digit = hexDigit(p.peek(), rules.hexLowerCase);
        if (digit < 0) {
            const bool lower = p.peek() >= 'a' && p.peek() <= 'f';
            return std::string(lower ? "in der Zeichenkette steht eine kleine Hexadezimalziffer, "
                                       "erlaubt sind nur große, "
                                     : "in der Zeichenkette steht keine Hexadezimalziffer, ") +
                   p.here();
        }
        value = value << 4 | static_cast<unsigned>(digit);
        if (++digits % 2 == 0) {
            drawColumn(drawn, at, value, rules);
            ++at.column;
            value = 0;
        }
        p.skip();
    }
    if (!p.take("\"")) {
        return "der Zeichenkette fehlt das schließende „\"“";
    }
    if (digits == 0 && !rules.hexEmpty) {
        return "GPRINT mit leerer Zeichenkette";
    }
    if (digits % 2 != 0 && !rules.hexOddDigit) {
        return "die Zeichenkette hat " + std::to_string(digits) +
               " Ziffern, eine ungerade Zahl; jede Spalte braucht zwei";
    }
    if (p.atEnd()) {
        endWithoutSemicolon(at);
        return {};
    }
    if (!p.take(";") || !p.atEnd()) {
        return "nach der Zeichenkette darf nur „;“ stehen, " + p.here();
    }
    return {};
}

// The wait for a key, after "IF ": it must loop on its own line.
std::string checkWait(LineParser& p, const LineParser::Number& number) {
    if (!p.take("INKEY$=\"\" THEN ")) {
        return "nach IF fehlt „INKEY$=\"\" THEN “, " + p.here();
    }
    const auto target = p.number();
    if (!target) {
        return "nach THEN fehlt die Zeilennummer, " + p.here();
    }
    if (!p.atEnd()) {
        return "nach THEN " + target->written + " steht noch etwas, " + p.here();
    }
    if (target->value != number.value) {
        return "die Warteschleife springt nach " + target->written +
               " statt auf ihre eigene Zeile " + number.written;
    }
    return {};
}

// Runs one line; returns the reason when it is not one of Tamrilo's lines, and then leaves
// screen and cursor as they were. `waits` is set by the wait for a key.
std::string runLine(std::string_view line, unsigned& lastNumber, Screen& screen, Cursor& cursor,
                    bool& waits, const Machine& machine) {
    const BasicRules& rules = machine.basic;
    const unsigned maxLineNumber = rules.maxLineNumber;
    if (rules.longestLine != 0 && line.size() > rules.longestLine) {
        return "die Zeile hat " + std::to_string(line.size()) + " Zeichen, der " +
               std::string(machine.name) + " nimmt höchstens " + std::to_string(rules.longestLine);
    }
    LineParser p(line);
    const auto number = p.number();
    if (!number) {
        return "keine Zeilennummer am Zeilenanfang";
    }
    if (number->value < 1 || number->value > maxLineNumber) {
        return "Zeilennummer " + number->written + " liegt nicht zwischen 1 und " +
               std::to_string(maxLineNumber);
    }
    if (number->value <= lastNumber) {
        return "Zeilennummer " + number->written + " folgt auf " + std::to_string(lastNumber) +
               "; die Nummern müssen steigen";
    }
    if (!p.take(" ")) {
        return "nach der Zeilennummer fehlt das Leerzeichen, " + p.here();
    }

    if (p.take("CLS")) {
        if (!p.atEnd()) {
            return "nach CLS steht noch etwas, " + p.here();
        }
        screen = Screen(machine);
        cursor = Cursor{};
        lastNumber = number->value;
        return {};
    }
    if (p.take("IF ")) {
        std::string reason = checkWait(p, *number);
        if (reason.empty()) {
            waits = true;
            lastNumber = number->value;
        }
        return reason;
    }

    Cursor at = cursor;
    if (p.take("GCURSOR ") || (rules.cursorNoBlank && p.take("GCURSOR"))) {
        if (!p.take("(")) {
            return "nach GCURSOR fehlt „(“, " + p.here();
        }
        const auto x = p.number();
        if (!x) {
            return "in GCURSOR fehlt die Spalte, " + p.here();
        }
        if (x->value >= static_cast<unsigned>(screen.width)) {
            return "Spalte " + x->written + " liegt außerhalb des Bildschirms (0 bis " +
                   std::to_string(screen.width - 1) + ")";
        }
        if (!p.take(",")) {
            return "in GCURSOR fehlt „,“ nach der Spalte, " + p.here();
        }
        const auto y = p.number();
        if (!y) {
            return "in GCURSOR fehlt die Zeile, " + p.here();
        }
        if (y->value >= static_cast<unsigned>(screen.height)) {
            return "Zeile " + y->written + " liegt außerhalb des Bildschirms (0 bis " +
                   std::to_string(screen.height - 1) + ")";
        }
        if (!p.take(")")) {
            return "in GCURSOR fehlt „)“, " + p.here();
        }
        if (rules.cursorAlone && p.atEnd()) {
            cursor.column = static_cast<int>(x->value);
            cursor.row = static_cast<int>(y->value);
            lastNumber = number->value;
            return {};
        }
        if (!p.take(":")) {
            return "nach GCURSOR (" + x->written + "," + y->written + ") fehlt „:“, " + p.here();
        }
        p.take(" ");
        if (!p.take("GPRINT ")) {
            return "nach dem Doppelpunkt fehlt „GPRINT “, " + p.here();
        }
        at.column = static_cast<int>(x->value);
        at.row = static_cast<int>(y->value);
    } else if (!p.take("GPRINT ")) {
        return "keine Anweisung GPRINT oder GCURSOR, " + p.here();
    }

    if (p.atEnd()) {
        return "GPRINT ohne Werte";
    }
    Screen drawn = screen;
    std::string reason =
        p.take("\"") ? drawHex(p, drawn, at, rules) : drawDecimal(p, drawn, at, rules);
    if (!reason.empty()) {
        return reason;
    }
    screen = drawn;
    cursor = at;
    lastNumber = number->value;
    return {};
}

}  // namespace

ScreenRun runLines(std::string_view text, const Machine& machine) {
    ScreenRun run;
    run.screen = Screen(machine);
    Cursor cursor;
    unsigned lastNumber = 0;
    std::size_t lineNo = 0;
    // The lines after a wait for a key are still checked, but what they draw never shows.
    Screen shown(machine);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        bool waits = false;
        std::string reason = runLine(line, lastNumber, run.screen, cursor, waits, machine);
        if (!reason.empty()) {
            run.badLine = lineNo;
            run.lineText = std::string(line);
            run.failure = Failure{FailureKind::BadLine, std::move(reason)};
            break;
        }
        if (waits && run.waitLine == 0) {
            run.waitLine = lineNo;
            shown = run.screen;
        }
    }
    if (run.waitLine != 0) {
        run.screen = shown;
    }
    return run;
}

std::string toPbm(const Screen& screen) {
    std::string out =
        "P4\n" + std::to_string(screen.width) + " " + std::to_string(screen.height) + "\n";
    for (int y = 0; y < screen.height; ++y) {
        const auto& row = screen.dots[static_cast<std::size_t>(y)];
        for (int x = 0; x < screen.width; x += 8) {
            unsigned byte = 0;
            for (int j = 0; j < 8; ++j) {
                byte = byte << 1 | (x + j < screen.width && row[x + j] ? 1u : 0u);
            }
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace tamrilo
