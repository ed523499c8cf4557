// The forms in which a load writes the picture's lines: for the chosen machine, its default
// lines or the whole width, on their own or as a whole program, with the values in decimal or
// as hexadecimal strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/ImageStore.h"
#include "machine/SizeText.h"

namespace tamrilo {

struct OutputForm {
    bool fullWidth = false;  // the whole width (on the PC-E500 forty lines)
    bool program = false;    // a whole program that keeps the picture on the screen
    bool hex = false;        // each line's values as one string of hexadecimal digits
    MachineId machine = MachineId::PcE500;  // whose screen and BASIC the lines are for
};

// The PC-E500's whole width, as its texts name it.
inline constexpr auto kAllColumns = decimalText<char, kPcE500.width>();
inline constexpr auto kFullWidthLabel =
    joinText(SizeText("Alle "), kAllColumns, SizeText(" Spalten umwandeln"));
inline constexpr auto kFullWidthHelp = joinText(
    SizeText("alle "), kAllColumns, SizeText(" Spalten umwandeln: vierzig Zeilen, 10 bis 57"));
inline constexpr auto kFullWidthReport =
    joinText(SizeText("alle "), kAllColumns, SizeText(" Spalten"));

// The forms, in one table with every word that names them: the converter's option (without
// "--") and its help, the window's entry and key, and what the report line gets. The converter,
// the window and the manual pages take them from here.
struct FormChoice {
    bool OutputForm::*on;     // the switch it sets
    std::string_view word;    // on the command line
    std::string_view label;   // the window's context menus
    std::string_view key;     // the window's key in Qt's portable text; empty: none
    std::string_view help;    // the converter's help, its lines split by '\n'
    std::string_view report;  // added to the report line when on; empty: the report does not say
};

inline constexpr FormChoice kForms[] = {
    // B as in "Breite"; no standard key of Qt's text area and no other key of the window.
    {&OutputForm::fullWidth, "full-width", kFullWidthLabel.view(), "Ctrl+B", kFullWidthHelp.view(),
     kFullWidthReport.view()},
    {&OutputForm::program, "program", "Als Programm (CLS, auf Taste warten)", "",
     "als ganzes Programm: 5 CLS davor, danach 90 IF INKEY$=\"\"\n"
     "THEN 90, damit das Bild bis zu einem Tastendruck bleibt",
     ""},
    {&OutputForm::hex, "hex", "Als Hex-Zeichenketten", "",
     "die Werte jeder Zeile als eine Zeichenkette aus\nHexadezimalziffern (kürzer zu tippen)", ""},
};

// The table's entry for a switch of OutputForm.
constexpr const FormChoice& formChoice(bool OutputForm::*on) {
    for (const FormChoice& choice : kForms) {
        if (choice.on == on) {
            return choice;
        }
    }
    return kForms[0];
}

// The lines the program form puts before and after the picture's lines: the screen cleared
// first, and at the end a wait for a key, since BASIC's prompt would scroll the picture away
// (or, on the PC-G850V, take a text cell of it).
inline constexpr const char* kProgramFirstLine = kPcE500.programFirstLine.data();
inline constexpr const char* kProgramLastLine = kPcE500.programLastLine.data();

// The lines of the picture in that form, in the order they are appended; the store's machine
// is the form's.
std::vector<std::string> basicLines(const ImageStore& store, const OutputForm& form);

}  // namespace tamrilo
