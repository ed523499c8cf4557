// The import's choices and, in one table each, every word that names them: on the converter's
// command line, in the window's and the page's dialog (label and tooltip), and in the report
// line. Front ends fill their controls from these tables and convert by lookup.
#pragma once

#include <optional>
#include <string_view>

namespace tamrilo {

enum class Fit { Contain, Cover, Stretch, None };
enum class Dither { FloydSteinberg, Atkinson, Ordered, Threshold };

struct ImportOptions {
    Fit fit = Fit::Contain;
    Dither dither = Dither::FloydSteinberg;
    int threshold = 128;  // 0 to 255; a grey value below it is dark
    bool invert = false;
};

template <typename Value>
struct Choice {
    Value value;
    std::string_view word;    // on the command line
    std::string_view label;   // in the dialogs
    std::string_view tip;     // the dialogs' tooltip; may be empty
    std::string_view report;  // in the report line; empty: the report does not name it
};

inline constexpr Choice<Fit> kFits[] = {
    {Fit::Contain, "contain", "Einpassen", "Ganz zeigen, Seitenverhältnis bleibt, Rand hell", ""},
    {Fit::Cover, "cover", "Füllen",
     "Bildschirm füllen, Seitenverhältnis bleibt, Überstand abgeschnitten", "cover"},
    {Fit::Stretch, "stretch", "Strecken", "Auf 240 × 32 verzerren", "stretch"},
    {Fit::None, "none", "Unverändert", "Punkt für Punkt, mittig, ohne Skalierung", "none"},
};

inline constexpr Choice<Dither> kDithers[] = {
    {Dither::FloydSteinberg, "floyd-steinberg", "Floyd-Steinberg", "", "Floyd-Steinberg"},
    {Dither::Atkinson, "atkinson", "Atkinson", "", "Atkinson"},
    {Dither::Ordered, "ordered", "Raster (Bayer 8×8)", "", "Bayer 8×8"},
    {Dither::Threshold, "threshold", "Schwelle", "", "Schwelle"},
};

// The entry of `value` in `table`; every value has one.
template <typename Value, std::size_t N>
constexpr const Choice<Value>& choiceOf(const Choice<Value> (&table)[N], Value value) {
    for (const Choice<Value>& c : table) {
        if (c.value == value) {
            return c;
        }
    }
    return table[0];
}

// The value whose command-line word is `word`.
template <typename Value, std::size_t N>
constexpr std::optional<Value> choiceByWord(const Choice<Value> (&table)[N],
                                            std::string_view word) {
    for (const Choice<Value>& c : table) {
        if (c.word == word) {
            return c.value;
        }
    }
    return std::nullopt;
}

// The value at `index` in `table` (the order the dialogs list them), or nullopt.
template <typename Value, std::size_t N>
constexpr std::optional<Value> choiceAt(const Choice<Value> (&table)[N], int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return std::nullopt;
    }
    return table[index].value;
}

}  // namespace tamrilo
