// tamrilo-convert: one picture in, BASIC lines for the chosen machine out (for the PC-E500
// sixteen, or forty for the whole width), for use in scripts; and a check that shows on a model
// of the screen what such lines draw.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Version.h"
#include "cli/Send.h"
#include "image/PcxFile.h"
#include "image/ShownText.h"
#include "import/Import.h"
#include "import/decode/Formats.h"
#include "load/Load.h"
#include "output/OutputFile.h"
#include "output/SameFile.h"
#include "screen/Screen.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

constexpr const char* kProgram = "tamrilo-convert";

// The machine's screen as width and height, with the separator given between them.
std::string sizeText(const tamrilo::Machine& m, const char* by) {
    return std::to_string(m.width) + by + std::to_string(m.height);
}

const tamrilo::Machine& kE500 = tamrilo::kPcE500;
const tamrilo::Machine& kG850 = tamrilo::kPcG850V;

// The help up to the output forms, which come from their table, and from there on.
const std::string kHelpBefore =
    "Aufruf: tamrilo-convert [OPTIONEN] DATEI\n"
    "oder:   tamrilo-convert --check DATEI.bas\n"
    "oder:   tamrilo-convert --send=GERÄT [OPTIONEN] DATEI\n"
    "Wandelt eine Grafik in sechzehn BASIC-Zeilen mit GCURSOR und GPRINT für den\n"
    "Sharp PC-E500 um (Bildspalten 0 bis 96). Eine einfarbige PCX-Grafik wird\n"
    "unverändert gelesen; jede andere Grafik wird in die umgewandelten Spalten\n"
    "eingepasst (0 bis 96, mit --full-width alle " +
    std::to_string(kE500.width) +
    ") und in Schwarz und Weiß umgesetzt.\n"
    "Gelesen werden %s.\n"
    "Mit --machine=" +
    std::string(kG850.word) +
    " sind es Zeilen für den ganzen Bildschirm des\n"
    "Sharp " +
    std::string(kG850.name) + " (" + sizeText(kG850, " x ") +
    " Punkte), Zeile für Zeile höchstens " + std::to_string(kG850.basic.longestLine) +
    " Zeichen lang.\n"
    "\n"
    "Ist DATEI \"-\", wird die Grafik von der Standardeingabe gelesen.\n"
    "Die BASIC-Zeilen gehen auf die Standardausgabe, die Kopfzeile der Grafik\n"
    "(zum Beispiel \"v5 Byte/Z.30\" oder \"PNG 640×480 → 97×" +
    std::to_string(kE500.height) +
    ", Floyd-Steinberg gleichmäßig\")\n"
    "und Warnungen auf die Standardfehlerausgabe.\n"
    "\n"
    "Mit --check führt es eine Datei solcher Zeilen auf einem Modell des Bildschirms\n"
    "aus und gibt den Bildschirm als PBM-Grafik auf die Standardausgabe.\n"
    "\n"
    "Mit --send gehen die Zeilen über ein serielles Kabel an den PC-E500, jede mit\n"
    "CR LF, danach das Byte 0x1A; dort vorher die Zeile OPEN \"…\" und LOAD \"COM:\"\n"
    "eingeben, die es nennt. Vorgabe sind die Einstellungen des PC-E500 nach dem\n"
    "Zurücksetzen: 1200 Baud, 8 Datenbits, keine Parität, 1 Stoppbit, ohne\n"
    "Flusssteuerung.\n"
    "Für den " +
    std::string(kG850.name) +
    " nennt es die Schritte dort (TEXT › Sio › Load, danach\n"
    "Basic←text und RUN); Vorgabe ist dann RTS/CTS.\n"
    "\n"
    "Optionen:\n"
    "  --fit=ART           Einpassen: contain (ganz sichtbar, Vorgabe), cover (füllend,\n"
    "                      beschnitten), stretch (verzerrt), none (Punkt für Punkt)\n"
    "  --dither=ART        Rasterung: even (Floyd-Steinberg gleichmäßig, Vorgabe),\n"
    "                      optimized, floyd-steinberg, atkinson, ordered, threshold\n"
    "  --threshold=N       Schwelle 0 bis 255 (Vorgabe 128); heller ist weiß\n"
    "  --invert            Schwarz und Weiß tauschen\n"
    "  --tone=ART          Tonwerte: linear (lichtgetreu, Vorgabe) oder srgb (die\n"
    "                      gespeicherten Werte mischen, wie bisher)\n"
    "  --brightness=N      Helligkeit -100 bis 100 (Vorgabe 0)\n"
    "  --contrast=N        Kontrast -100 bis 100 (Vorgabe 0)\n"
    "  --auto-levels       Tonwerte automatisch: dunkelstes und hellstes Prozent des\n"
    "                      Bildes werden schwarz und weiß\n"
    "  --rotate=GRAD       im Uhrzeigersinn drehen: 0, 90, 180 oder 270 (nach der\n"
    "                      Ausrichtung aus den EXIF-Daten)\n"
    "  --flip=h|v          waagrecht (h) oder senkrecht (v) spiegeln, nach dem Drehen;\n"
    "                      beide dürfen zusammen stehen\n"
    "  --crop=X,Y,B,H      nur diesen Ausschnitt einpassen: ab Punkt X,Y des gedrehten\n"
    "                      Bildes B Punkte breit und H hoch\n"
    "  --write-pcx=DATEI   das Ergebnis auch als einfarbige PCX-Grafik schreiben\n"
    "  --machine=GERÄT     Zielgerät: " +
    std::string(kE500.word) + " (Vorgabe) oder " + std::string(kG850.word) + "; mit " +
    std::string(kG850.word) +
    "\n"
    "                      gelten dessen Voreinstellungen beim Senden (RTS/CTS)\n";
const std::string kHelpAfter =
    "  --send=GERÄT        die Zeilen an den PC-E500 senden, über die serielle\n"
    "                      Schnittstelle GERÄT (etwa /dev/ttyUSB0), statt sie auszugeben\n"
    "  --baud=N            Geschwindigkeit: 300, 600, 1200 (Vorgabe), 2400, 4800, 9600\n"
    "  --parity=ART        Parität: n (keine, Vorgabe), e (gerade), o (ungerade)\n"
    "  --bits=N            Datenbits: 7 oder 8 (Vorgabe)\n"
    "  --stop=N            Stoppbits: 1 (Vorgabe) oder 2\n"
    "  --flow=ART          Flusssteuerung: none (keine, Vorgabe) oder xon (XON/XOFF),\n"
    "                      für den " +
    std::string(kG850.name) +
    " auch rts (RTS/CTS, dort Vorgabe)\n"
    "  --check             BASIC-Zeilen prüfen und den Bildschirm als PBM ausgeben\n"
    "  -h, --help          diese Hilfe anzeigen und beenden\n"
    "  -V, --version       Versionsangabe anzeigen und beenden\n"
    "  --                  alles Folgende ist ein Dateiname\n"
    "\n"
    "Rückgabewert:\n"
    "  0  Erfolg, auch wenn eine Warnung ausgegeben wurde\n"
    "  1  die Datei kann nicht gelesen oder dekodiert oder die Ausgabe nicht\n"
    "     geschrieben werden, mit --check auch: eine Zeile ist keine GPRINT-Zeile\n"
    "     von Tamrilo, mit --send auch: nicht alles gesendet\n"
    "  2  falscher Aufruf\n";

// The whole help, each form's option and its lines of help from the forms' table.
std::string helpText() {
    std::string help = kHelpBefore;
    // The kinds read come from the core's table of formats.
    help.replace(help.find("%s"), 2, tamrilo::readKindsText());
    for (const tamrilo::FormChoice& form : tamrilo::kForms) {
        std::string option = "  --" + std::string(form.word);
        option.resize(22, ' ');
        std::string_view text = form.help;
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
            help += option + std::string(text.substr(0, end)) + "\n";
            option.assign(22, ' ');
            text.remove_prefix(end + 1);
        }
        help += option + std::string(text) + "\n";
    }
    return help + kHelpAfter;
}

// The output form that `arg` names, or none.
const tamrilo::FormChoice* formOption(std::string_view arg) {
    for (const tamrilo::FormChoice& form : tamrilo::kForms) {
        if (arg.substr(0, 2) == "--" && arg.substr(2) == form.word) {
            return &form;
        }
    }
    return nullptr;
}

// Everything the command line chooses.
struct Options {
    std::string file;
    tamrilo::ImportOptions import;
    std::string writePcx;      // empty: none
    tamrilo::OutputForm form;  // the machine, its default lines or the whole width
    bool check = false;        // run a file of lines on the screen model
    SendRequest send;          // --send and the port's settings
};

int usageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, tamrilo::escapeControls(what).c_str());
    std::fprintf(stderr, "Weitere Informationen mit »%s --help«.\n", kProgram);
    return kExitUsage;
}

bool writeAll(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Standard output could not take the lines (closed, a full disk): never a false success.
int standardOutputFailed() {
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%s: Standardausgabe: %s\n", kProgram,
                 tamrilo::systemReason(error).c_str());
    return kExitUnreadable;
}

bool writePcxFile(const std::string& path, const tamrilo::ImageStore& store) {
    const std::vector<std::uint8_t> pcx = tamrilo::encodeOneBitPcx(store);
    const auto failure = tamrilo::writeOutputFile(
        path, std::string_view(reinterpret_cast<const char*>(pcx.data()), pcx.size()));
    if (failure) {
        std::fprintf(stderr, "%s: %s: PCX-Datei kann nicht geschrieben werden: %s\n", kProgram,
                     tamrilo::escapeControls(path).c_str(),
                     tamrilo::escapeControls(failure->text).c_str());
    }
    return !failure;
}

// A file's name as messages show it, control bytes escaped like everything else that a
// message takes from a file or a command line.
std::string shownName(const std::string& name) {
    return name == "-" ? std::string("Standardeingabe") : tamrilo::escapeControls(name);
}

int unreadable(const std::string& name, const tamrilo::Failure& failure) {
    std::fprintf(stderr, "%s: %s: Datei kann nicht gelesen werden: %s\n", kProgram,
                 shownName(name).c_str(), tamrilo::escapeControls(failure.text).c_str());
    return kExitUnreadable;
}

int convert(const Options& options) {
    const std::string& name = options.file;
    const std::string shown = shownName(name);
    const tamrilo::LoadFile file =
        name == "-" ? tamrilo::readLoadStream(STDIN_FILENO) : tamrilo::readLoadFile(name);
    if (!file.ok()) {
        return unreadable(name, *file.failure);
    }
    // A fresh store, as in a window that was just started.
    tamrilo::ImageStore fresh;
    fresh.FileName = name;
    fresh.machine = options.form.machine;
    const tamrilo::LoadResult result =
        tamrilo::loadBytes(file.bytes, options.import, fresh, options.form);
    if (!result.ok()) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, shown.c_str(),
                     tamrilo::escapeControls(result.failure->text).c_str());
        return kExitUnreadable;
    }
    // The report goes to standard error, the lines alone to standard output.
    if (result.report) {
        std::fprintf(stderr, "%s\n", result.report->c_str());
    }
    for (const std::string& warning : result.warnings) {
        std::fprintf(stderr, "%s: Warnung: %s: %s\n", kProgram, shown.c_str(),
                     tamrilo::escapeControls(warning).c_str());
    }
    // The lines first: a PCX written beside lines that never arrived would replace the old
    // file for nothing, so it is written only once they are out.
    if (!options.send.device.empty()) {
        // --send: the lines go to the pocket computer instead of standard output.
        const tamrilo::Machine& machine = tamrilo::machineOf(options.form.machine);
        const int sent = sendToMachine(result.lines, options.send.settingsFor(machine),
                                       options.send.device, machine);
        if (sent != kExitOk) {
            return sent;
        }
    } else {
        std::string text;
        for (const std::string& line : result.lines) {
            text += line;
            text += '\n';
        }
        if (!writeAll(stdout, text) || std::fflush(stdout) != 0) {
            return standardOutputFailed();
        }
    }
    if (!options.writePcx.empty() && !writePcxFile(options.writePcx, result.picture)) {
        return kExitUnreadable;
    }
    return kExitOk;
}

// The value of "--name=value", or nullopt when arg is not that option.
std::optional<std::string_view> valueOf(std::string_view arg, std::string_view name) {
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

// Takes the choice that `word` names in `table`; else the error lists the allowed words.
template <typename Value, std::size_t N>
bool chooseWord(const tamrilo::Choice<Value> (&table)[N], std::string_view word,
                const char* unknown, Value& choice, std::string& error) {
    if (const auto value = tamrilo::choiceByWord(table, word)) {
        choice = *value;
        return true;
    }
    std::string allowed;
    for (const auto& c : table) {
        allowed += (allowed.empty() ? "" : ", ") + std::string(c.word);
    }
    error = std::string(unknown) + " »" + std::string(word) + "« (erlaubt: " + allowed + ")";
    return false;
}

// Takes the number of a setting, within its range; else the error names `what` and the range.
bool chooseNumber(const tamrilo::Setting& setting, std::string_view text, const char* what,
                  int& choice, std::string& error) {
    // A plus sign in front is allowed, as in "+20".
    const bool plus = !text.empty() && text[0] == '+';
    const std::string_view digits = text.substr(plus ? 1 : 0);
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const bool twoSigns = plus && !digits.empty() && digits[0] == '-';
    if (twoSigns || ec != std::errc() || end != digits.data() + digits.size() || n < setting.min ||
        n > setting.max) {
        error = std::string(what) + " »" + std::string(text) + "« ist keine Zahl von " +
                std::to_string(setting.min) + " bis " + std::to_string(setting.max);
        return false;
    }
    choice = n;
    return true;
}

// X,Y,B,H: four whole numbers, the width and height at least 1.
bool chooseCrop(std::string_view text, tamrilo::Crop& crop, std::string& error) {
    int n[4] = {};
    std::string_view rest = text;
    for (int k = 0; k < 4; ++k) {
        const std::size_t comma = k < 3 ? rest.find(',') : rest.size();
        const std::string_view digits = rest.substr(0, comma);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n[k]);
        const bool bad = comma == std::string_view::npos || digits.empty() || ec != std::errc() ||
                         end != digits.data() + digits.size() || n[k] < (k < 2 ? 0 : 1);
        if (bad) {
            error = "der Ausschnitt »" + std::string(text) +
                    "« ist nicht X,Y,B,H (ganze Zahlen, Breite und Höhe ab 1)";
            return false;
        }
        rest = k < 3 ? rest.substr(comma + 1) : std::string_view();
    }
    crop = {n[0], n[1], n[2], n[3]};
    return true;
}

// An option of the import; false with `error` set when its value is wrong, nullopt when arg
// is no such option.
std::optional<bool> importOption(std::string_view arg, Options& options, std::string& error) {
    tamrilo::ImportOptions& o = options.import;
    if (arg == "--invert") {
        o.invert = true;
        return true;
    }
    if (arg == "--auto-levels") {
        o.autoLevels = true;
        return true;
    }
    if (const auto v = valueOf(arg, "--tone")) {
        return chooseWord(tamrilo::kTones, *v, "unbekannte Tonwerte", o.tone, error);
    }
    if (const auto v = valueOf(arg, "--brightness")) {
        return chooseNumber(tamrilo::kBrightness, *v, "die Helligkeit", o.brightness, error);
    }
    if (const auto v = valueOf(arg, "--contrast")) {
        return chooseNumber(tamrilo::kContrast, *v, "der Kontrast", o.contrast, error);
    }
    if (const auto v = valueOf(arg, "--rotate")) {
        return chooseWord(tamrilo::kRotations, *v, "unbekannte Drehung", o.rotation, error);
    }
    if (const auto v = valueOf(arg, "--flip")) {
        tamrilo::Flip flip{};
        if (!chooseWord(tamrilo::kFlips, *v, "unbekannte Spiegelung", flip, error)) {
            return false;
        }
        (flip == tamrilo::Flip::Horizontal ? o.flipHorizontal : o.flipVertical) = true;
        return true;
    }
    if (const auto v = valueOf(arg, "--fit")) {
        return chooseWord(tamrilo::kFits, *v, "unbekannte Einpassung", o.fit, error);
    }
    if (const auto v = valueOf(arg, "--crop")) {
        return chooseCrop(*v, o.crop, error);
    }
    if (const auto v = valueOf(arg, "--dither")) {
        return chooseWord(tamrilo::kDithers, *v, "unbekannte Rasterung", o.dither, error);
    }
    if (const auto v = valueOf(arg, "--threshold")) {
        return chooseNumber(tamrilo::kThreshold, *v, "die Schwelle", o.threshold, error);
    }
    if (const auto v = valueOf(arg, "--write-pcx")) {
        if (v->empty()) {
            error = "--write-pcx braucht einen Dateinamen";
            return false;
        }
        options.writePcx = *v;
        return true;
    }
    return std::nullopt;
}

// Far more than any file of Tamrilo's lines (tens of lines of at most a few hundred characters).
constexpr std::size_t kMaxBasicBytes = 1 << 20;
// A bad line is shown up to this many characters.
constexpr std::size_t kShownLineChars = 200;

int check(const std::string& name, const tamrilo::Machine& machine) {
    const tamrilo::FileBytes file = name == "-"
                                        ? tamrilo::readStreamBytes(STDIN_FILENO, kMaxBasicBytes + 1)
                                        : tamrilo::readFileBytes(name, kMaxBasicBytes + 1);
    if (!file.ok()) {
        return unreadable(name, *file.failure);
    }
    const std::string shown = shownName(name);
    if (file.bytes.size() > kMaxBasicBytes) {
        std::fprintf(stderr,
                     "%s: %s: Datei ist größer als %zu Bytes; so lang sind BASIC-Zeilen "
                     "von Tamrilo nie\n",
                     kProgram, shown.c_str(), kMaxBasicBytes);
        return kExitUnreadable;
    }
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()),
                                file.bytes.size());
    const tamrilo::ScreenRun run = tamrilo::runLines(text, machine);
    if (!run.ok()) {
        std::string line = tamrilo::escapeControls(run.lineText.substr(0, kShownLineChars));
        if (kShownLineChars < run.lineText.size()) {
            line += "…";
        }
        std::fprintf(stderr, "%s: %s: Zeile %zu: %s\n  %s\n", kProgram, shown.c_str(), run.badLine,
                     tamrilo::escapeControls(run.reason()).c_str(), line.c_str());
        return kExitUnreadable;
    }
    if (!writeAll(stdout, tamrilo::toPbm(run.screen)) || std::fflush(stdout) != 0) {
        return standardOutputFailed();
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool haveFile = false;
    bool optionsDone = false;
    std::string convertOnly;  // the first option that only a conversion takes
    for (int n = 1; n < argc; ++n) {
        const std::string_view arg = argv[n];
        if (optionsDone || arg.size() <= 1 || arg[0] != '-') {
            if (haveFile) {
                return usageError("nur eine DATEI erlaubt");
            }
            options.file = arg;
            haveFile = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(helpText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
        }
        if (arg == "-V" || arg == "--version") {
            std::printf("%s %s\n", kProgram, tamrilo::kVersionText);
            return std::fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
        }
        if (arg == "--check") {
            options.check = true;
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        // The machine counts for the check as well as for a conversion.
        if (const auto v = valueOf(arg, "--machine")) {
            const auto machine = tamrilo::machineByWord(*v);
            if (!machine) {
                std::string allowed;
                for (const tamrilo::Machine* m : tamrilo::kMachines) {
                    allowed += (allowed.empty() ? "" : ", ") + std::string(m->word);
                }
                return usageError("unbekanntes Zielgerät »" + std::string(*v) +
                                  "« (erlaubt: " + allowed + ")");
            }
            options.form.machine = *machine;
            continue;
        }
        std::string error;
        if (const tamrilo::FormChoice* form = formOption(arg)) {
            options.form.*form->on = true;
        } else if (const auto known = importOption(arg, options, error)) {
            if (!*known) {
                return usageError(error);
            }
        } else if (const auto sendKnown = sendOption(arg, options.send, error)) {
            if (!*sendKnown) {
                return usageError(error);
            }
        } else {
            return usageError("unbekannte Option »" + std::string(arg) + "«");
        }
        if (convertOnly.empty()) {
            convertOnly = arg.substr(0, arg.find('='));
        }
    }
    if (!haveFile) {
        return usageError("DATEI fehlt");
    }
    // --check runs lines and converts nothing: an option of the conversion would be ignored.
    if (options.check && !convertOnly.empty()) {
        return usageError("--check und " + convertOnly + " gehen nicht zusammen");
    }
    const tamrilo::Machine& machine = tamrilo::machineOf(options.form.machine);
    if (options.form.fullWidth && !machine.hasFullWidth()) {
        return usageError("--full-width gibt es für den " + std::string(machine.name) +
                          " nicht: seine Zeilen zeigen immer den ganzen Bildschirm");
    }
    if (const auto wrong = sendRequestError(options.send, machine)) {
        return usageError(*wrong);
    }
    // Replacing the file that standard output writes to would lose the lines.
    if (!options.writePcx.empty() &&
        tamrilo::namesSameRegularFile(options.writePcx, STDOUT_FILENO)) {
        return usageError("--write-pcx=" + options.writePcx +
                          " ist dieselbe Datei wie die Standardausgabe; die BASIC-Zeilen gingen "
                          "verloren");
    }
    // Nor may it replace the picture it is made from.
    if (!options.writePcx.empty() &&
        (options.file == "-" ? tamrilo::namesSameRegularFile(options.writePcx, STDIN_FILENO)
                             : tamrilo::namesSameRegularFile(options.writePcx, options.file))) {
        return usageError("--write-pcx=" + options.writePcx +
                          " ist dieselbe Datei wie die Eingabe; die Grafik ginge verloren");
    }
    return options.check ? check(options.file, machine) : convert(options);
}
