// tamrilo-convert: one PCX picture in, sixteen BASIC lines out, for use in scripts.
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

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

constexpr const char* kProgram = "tamrilo-convert";

const char* const kHelp =
    "Aufruf: tamrilo-convert [OPTION] DATEI\n"
    "Wandelt eine einfarbige PCX-Grafik von 240 x 32 Punkten in sechzehn BASIC-Zeilen\n"
    "mit GCURSOR und GPRINT für den Sharp PC-E500 um (Bildspalten 0 bis 96).\n"
    "\n"
    "Ist DATEI \"-\", wird die Grafik von der Standardeingabe gelesen.\n"
    "Die BASIC-Zeilen gehen auf die Standardausgabe, die Kopfzeile der Grafik\n"
    "(zum Beispiel \"v5 Byte/Z.30\") und Warnungen auf die Standardfehlerausgabe.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help       diese Hilfe anzeigen und beenden\n"
    "  -V, --version    Versionsangabe anzeigen und beenden\n"
    "  --               alles Folgende ist ein Dateiname\n"
    "\n"
    "Rückgabewert:\n"
    "  0  Erfolg, auch wenn eine Warnung ausgegeben wurde\n"
    "  1  die Datei kann nicht gelesen oder die Ausgabe nicht geschrieben werden\n"
    "  2  falscher Aufruf\n";

int usageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    std::fprintf(stderr, "Weitere Informationen mit »%s --help«.\n", kProgram);
    return kExitUsage;
}

bool writeAll(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

int convert(const std::string& name) {
    const bool fromStdin = name == "-";
    const std::string shown = fromStdin ? std::string("Standardeingabe") : name;
    const tamrilo::FileBytes file =
        fromStdin ? tamrilo::readPictureStream(STDIN_FILENO) : tamrilo::readPictureFile(name);
    if (!file.ok()) {
        // The system's reason in the user's language; loading the locale only here keeps
        // the usual run fast.
        std::setlocale(LC_ALL, "");
        const char* reason =
            file.errorNumber != 0 ? std::strerror(file.errorNumber) : file.error.c_str();
        std::fprintf(stderr, "%s: %s: Datei kann nicht gelesen werden: %s\n", kProgram,
                     shown.c_str(), reason);
        return kExitUnreadable;
    }

    // A fresh store and an empty text, as in a window that was just started.
    tamrilo::ImageStore store;
    store.FileName = name;
    tamrilo::LineMemo memo;
    const tamrilo::PcxReport report = tamrilo::decodePcx(file.bytes, store, memo);
    tamrilo::GPrint(store, memo);

    const auto& lines = memo.lines();
    const std::size_t firstBasic = lines.size() - tamrilo::kGPrintLines;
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

}  // namespace

int main(int argc, char** argv) {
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
    return convert(file);
}
