// The import's choices and, in one table each, every word that names them: on the converter's
// command line, in the window's and the page's dialog (label and tooltip), and in the report
// line. Front ends fill their controls from these tables and convert by lookup.
#pragma once

#include <optional>
#include <string_view>

#include "machine/Machine.h"

namespace tamrilo {

enum class Fit { Contain, Cover, Stretch, None };
// New kinds are added at the end, so that the numbers the dialogs keep stay the same.
enum class Dither { FloydSteinberg, Atkinson, Ordered, Threshold, EvenDiffusion, Optimized };
// How points are mixed: as the light they stand for, or as their sRGB code values.
enum class Tone { Linear, Srgb };
// Clockwise.
enum class Rotation { None, Right, Half, Left };
enum class Flip { Horizontal, Vertical };

// A rectangle of the picture as it is seen (after the file's orientation and the user's turn),
// in its points; a width of 0 means the whole picture.
struct Crop {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ImportOptions {
    Fit fit = Fit::Contain;
    Dither dither = Dither::EvenDiffusion;
    int threshold = 128;  // 0 to 255; a grey value below it is dark
    bool invert = false;
    Tone tone = Tone::Linear;
    int brightness = 0;       // -100 to 100
    int contrast = 0;         // -100 to 100
    bool autoLevels = false;  // stretch the picture's tones to the whole range
    // After the file's own orientation; the rotation first, then the flips.
    Rotation rotation = Rotation::None;
    bool flipHorizontal = false;
    bool flipVertical = false;
    // Whose screen the picture is fitted into.
    MachineId machine = MachineId::PcE500;
    // The screen columns, from column 0, that the picture is fitted into: those the chosen form
    // converts (the sixteen lines 97, else the whole width), so that the lines draw the picture.
    int areaWidth = 97;
    Crop crop = {};  // the part that is fitted instead of the whole picture
    // "Bild anpassen": enlarged (100 to 800 per cent) about the area's centre and moved by
    // whole screen points from where the fit puts it; "Strecken" takes neither.
    int zoom = 100;
    int shiftX = 0;
    int shiftY = 0;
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
     "Bildschirm füllen, Seitenverhältnis bleibt, Überstand abgeschnitten", "Füllen"},
    {Fit::Stretch, "stretch", "Strecken", "Auf den ganzen Bildschirm verzerren", "Strecken"},
    {Fit::None, "none", "Unverändert", "Punkt für Punkt, mittig, ohne Skalierung", "Unverändert"},
};

inline constexpr Choice<Dither> kDithers[] = {
    {Dither::FloydSteinberg, "floyd-steinberg", "Floyd-Steinberg", "", "Floyd-Steinberg"},
    {Dither::Atkinson, "atkinson", "Atkinson",
     "Gibt nur drei Viertel des Fehlers weiter: klare Flächen, aber in Lichtgetreu (linear) "
     "werden dunkle Töne bis etwa Grau 96 ganz schwarz",
     "Atkinson"},
    {Dither::Ordered, "ordered", "Raster (Bayer 8×8)", "", "Raster (Bayer 8×8)"},
    {Dither::Threshold, "threshold", "Schwelle", "", "Schwelle"},
    {Dither::EvenDiffusion, "even", "Floyd-Steinberg gleichmäßig",
     "Fehlerverteilung Zeile um Zeile hin und her, mit etwas Streuung: auch in dunklen und hellen "
     "Flächen verteilte Punkte statt Punktreihen",
     "Floyd-Steinberg gleichmäßig"},
    {Dither::Optimized, "optimized", "Optimiert",
     "Sucht die Punkte, die aus einem Schritt Abstand dem Bild am nächsten kommen; braucht etwas "
     "länger",
     "Optimiert"},
};

inline constexpr Choice<Tone> kTones[] = {
    {Tone::Linear, "linear", "Lichtgetreu (linear)",
     "Helle und dunkle Punkte mischen sich wie Licht: aus etwas Abstand so hell wie das Bild", ""},
    {Tone::Srgb, "srgb", "sRGB-Werte (wie bisher)",
     "Mischt die gespeicherten Farbwerte; Fotos werden heller und flauer", "sRGB-Werte"},
};

inline constexpr Choice<Rotation> kRotations[] = {
    {Rotation::None, "0", "Nicht drehen", "", ""},
    {Rotation::Right, "90", "90° rechts drehen", "Im Uhrzeigersinn drehen", "90° rechts gedreht"},
    {Rotation::Half, "180", "180° drehen", "Auf den Kopf stellen", "180° gedreht"},
    {Rotation::Left, "270", "90° links drehen", "Gegen den Uhrzeigersinn drehen",
     "90° links gedreht"},
};

inline constexpr Choice<Flip> kFlips[] = {
    {Flip::Horizontal, "h", "Waagrecht spiegeln", "Links und rechts tauschen",
     "waagrecht gespiegelt"},
    {Flip::Vertical, "v", "Senkrecht spiegeln", "Oben und unten tauschen", "senkrecht gespiegelt"},
};

// A choice that is a number or on and off, with the same words as a table's entry, and for a
// number its range and value at first (on and off: 0 and 1, off at first).
struct Setting {
    std::string_view word;    // on the command line: --word=N, or --word for on
    std::string_view label;   // in the dialogs
    std::string_view tip;     // the dialogs' tooltip
    std::string_view report;  // in the report line, followed by the number when it has one
    int min;
    int max;
    int initial;
};

inline constexpr Setting kThreshold{
    "threshold", "Schwelle", "Grauwert, unter dem ein Punkt dunkel wird (0 bis 255)", "", 0,
    255,         128};
inline constexpr Setting kBrightness{"brightness",
                                     "Helligkeit",
                                     "Hellt das Bild auf oder dunkelt es ab (-100 bis 100)",
                                     "Helligkeit",
                                     -100,
                                     100,
                                     0};
inline constexpr Setting kContrast{"contrast",
                                   "Kontrast",
                                   "Spreizt die Tonwerte um die Mitte oder rückt sie zusammen "
                                   "(-100 bis 100)",
                                   "Kontrast",
                                   -100,
                                   100,
                                   0};
inline constexpr Setting kAutoLevels{
    "auto-levels",
    "Tonwerte automatisch",
    "Streckt die Tonwerte des Bildes (ohne Rand), so dass sein dunkelstes und hellstes Prozent "
    "schwarz und weiß werden",
    "Tonwerte automatisch",
    0,
    1,
    0};
inline constexpr Setting kInvert{"invert", "Umkehren", "Schwarz und Weiß tauschen", "umgekehrt", 0,
                                 1,        0};

// "Bild anpassen" only, in per cent; a notch of the mouse wheel is one step.
inline constexpr Setting kZoom{
    "", "Vergrößerung", "Das Bild vergrößern (100 bis 800 %), nicht beim Strecken", "", 100, 800,
    100};
inline constexpr int kZoomStep = 10;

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
