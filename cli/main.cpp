// tamrilo-convert: one PCX picture in, sixteen BASIC lines out (or forty for the whole width),
// for use in scripts; and a check that shows on a model of the screen what such lines draw.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Version.h"
#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "screen/Screen.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

constexpr const char* kProgram = "tamrilo-convert";

const char* const kHelp =
    "Aufruf: tamrilo-convert [OPTION] DATEI\n"
    "oder:   tamrilo-convert --check DATEI.bas\n"
    "Wandelt eine einfarbige PCX-Grafik von 240 x 32 Punkten in sechzehn BASIC-Zeilen\n"
    "mit GCURSOR und GPRINT für den Sharp PC-E500 um (Bildspalten 0 bis 96).\n"
    "\n"
    "Ist DATEI \"-\", wird die Grafik von der Standardeingabe gelesen.\n"
    "Die BASIC-Zeilen gehen auf die Standardausgabe, die Kopfzeile der Grafik\n"
    "(zum Beispiel \"v5 Byte/Z.30\") und Warnungen auf die Standardfehlerausgabe.\n"
    "\n"
    "Mit --check führt es eine Datei solcher Zeilen auf einem Modell des Bildschirms\n"
    "aus und gibt den Bildschirm als PBM-Grafik auf die Standardausgabe.\n"
    "\n"
    "Optionen:\n"
    "  --full-width     alle 240 Spalten umwandeln: vierzig Zeilen, 10 bis 57\n"
    "  --check          BASIC-Zeilen prüfen und den Bildschirm als PBM ausgeben\n"
    "  -h, --help       diese Hilfe anzeigen und beenden\n"
    "  -V, --version    Versionsangabe anzeigen und beenden\n"
    "  --               alles Folgende ist ein Dateiname\n"
    "\n"
    "Rückgabewert:\n"
    "  0  Erfolg, auch wenn eine Warnung ausgegeben wurde\n"
    "  1  die Datei kann nicht gelesen oder die Ausgabe nicht geschrieben werden,\n"
    "     mit --check auch: eine Zeile ist keine GPRINT-Zeile von Tamrilo\n"
    "  2  falscher Aufruf\n";

int usageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    std::fprintf(stderr, "Weitere Informationen mit »%s --help«.\n", kProgram);
    return kExitUsage;
}

bool writeAll(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

struct Options {
    bool fullWidth = false;  // all 240 columns, forty lines
    bool check = false;      // run a file of lines on the screen model
};

std::string shownName(const std::string& name) {
    return name == "-" ? std::string("Standardeingabe") : name;
}

int unreadable(const std::string& name, const tamrilo::FileBytes& file) {
    // The system's reason in the user's language; loading the locale only here keeps the
    // usual run fast.
    std::setlocale(LC_ALL, "");
    const char* reason =
        file.errorNumber != 0 ? std::strerror(file.errorNumber) : file.error.c_str();
    std::fprintf(stderr, "%s: %s: Datei kann nicht gelesen werden: %s\n", kProgram,
                 shownName(name).c_str(), reason);
    return kExitUnreadable;
}

int convert(const std::string& name, bool fullWidth) {
    const bool fromStdin = name == "-";
    const std::string shown = shownName(name);
    const tamrilo::FileBytes file =
        fromStdin ? tamrilo::readPictureStream(STDIN_FILENO) : tamrilo::readPictureFile(name);
    if (!file.ok()) {
        return unreadable(name, file);
    }

    // A fresh store and an empty text, as in a window that was just started.
    tamrilo::ImageStore store;
    store.FileName = name;
    tamrilo::LineMemo memo;
    const tamrilo::PcxReport report = tamrilo::decodePcx(file.bytes, store, memo);
    if (fullWidth) {
        tamrilo::noteFullWidth(memo, 0);
    }
    tamrilo::GPrint(store, memo, fullWidth);

    const auto& lines = memo.lines();
    const std::size_t firstBasic =
        lines.size() - (fullWidth ? tamrilo::kGPrintLinesFullWidth : tamrilo::kGPrintLines);
    for (std::size_t n = 0; n < firstBasic; ++n) {
        std::fprintf(stderr, "%s\n", lines[n].c_str());
    }
    for (const std::string& warning : report.warnings()) {
        std::fprintf(stderr, "%s: Warnung: %s: %s\n", kProgram, shown.c_str(), warning.c_str());
    }

    std::string text;
    for (std::size_t n = firstBasic; n < lines.size(); ++n) {
        text += lines[n];
        text += '\n';
    }
    if (!writeAll(stdout, text) || std::fflush(stdout) != 0) {
        std::perror("tamrilo-convert: Standardausgabe");
        return kExitUnreadable;
    }
    return kExitOk;
}

// Far more than any file of Tamrilo's lines (40 lines of at most 124 characters).
constexpr std::size_t kMaxBasicBytes = 1 << 20;
// A bad line is shown up to this many characters.
constexpr std::size_t kShownLineChars = 200;

int check(const std::string& name) {
    const tamrilo::FileBytes file = name == "-"
                                        ? tamrilo::readStreamBytes(STDIN_FILENO, kMaxBasicBytes + 1)
                                        : tamrilo::readFileBytes(name, kMaxBasicBytes + 1);
    if (!file.ok()) {
        return unreadable(name, file);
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
    const tamrilo::ScreenRun run = tamrilo::runLines(text);
    if (!run.ok()) {
        std::string line = run.lineText.substr(0, kShownLineChars);
        if (line.size() < run.lineText.size()) {
            line += "…";
        }
        std::fprintf(stderr, "%s: %s: Zeile %zu: %s\n  %s\n", kProgram, shown.c_str(), run.badLine,
                     run.reason.c_str(), line.c_str());
        return kExitUnreadable;
    }
    if (!writeAll(stdout, tamrilo::toPbm(run.screen)) || std::fflush(stdout) != 0) {
        std::perror("tamrilo-convert: Standardausgabe");
        return kExitUnreadable;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string file;
    bool haveFile = false;
    bool optionsDone = false;
    for (int n = 1; n < argc; ++n) {
        const std::string_view arg = argv[n];
        if (!optionsDone && (arg == "-h" || arg == "--help")) {
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
        }
        if (!optionsDone && (arg == "-V" || arg == "--version")) {
            std::printf("%s %s\n", kProgram, tamrilo::kVersionText);
            return std::fflush(stdout) == 0 ? kExitOk : kExitUnreadable;
        }
        if (!optionsDone && arg == "--full-width") {
            options.fullWidth = true;
            continue;
        }
        if (!optionsDone && arg == "--check") {
            options.check = true;
            continue;
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
            continue;
        }
        if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            return usageError("unbekannte Option »" + std::string(arg) + "«");
        }
        if (haveFile) {
            return usageError("nur eine DATEI erlaubt");
        }
        file = arg;
        haveFile = true;
    }
    if (!haveFile) {
        return usageError("DATEI fehlt");
    }
    if (options.check && options.fullWidth) {
        return usageError("--check und --full-width gehen nicht zusammen");
    }
    return options.check ? check(file) : convert(file, options.fullWidth);
}
