// tamrilo-convert: one picture in, sixteen BASIC lines out (or forty for the whole width),
// for use in scripts; and a check that shows on a model of the screen what such lines draw.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Version.h"
#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "import/Import.h"
#include "output/AtomicFile.h"
#include "output/SameFile.h"
#include "screen/Screen.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

constexpr const char* kProgram = "tamrilo-convert";

const char* const kHelp =
    "Aufruf: tamrilo-convert [OPTIONEN] DATEI\n"
    "oder:   tamrilo-convert --check DATEI.bas\n"
    "Wandelt eine Grafik in sechzehn BASIC-Zeilen mit GCURSOR und GPRINT für den\n"
    "Sharp PC-E500 um (Bildspalten 0 bis 96). Eine einfarbige PCX-Grafik wird\n"
    "unverändert gelesen; PNG, JPEG, GIF, BMP, PBM/PGM/PPM/PAM und farbige PCX-Grafiken\n"
    "werden auf 240 x 32 Punkte verkleinert und in Schwarz und Weiß umgesetzt.\n"
    "\n"
    "Ist DATEI \"-\", wird die Grafik von der Standardeingabe gelesen.\n"
    "Die BASIC-Zeilen gehen auf die Standardausgabe, die Kopfzeile der Grafik\n"
    "(zum Beispiel \"v5 Byte/Z.30\" oder \"PNG 640×480 → 240×32, Floyd-Steinberg\")\n"
    "und Warnungen auf die Standardfehlerausgabe.\n"
    "\n"
    "Mit --check führt es eine Datei solcher Zeilen auf einem Modell des Bildschirms\n"
    "aus und gibt den Bildschirm als PBM-Grafik auf die Standardausgabe.\n"
    "\n"
    "Optionen:\n"
    "  --fit=ART           Einpassen: contain (ganz sichtbar, Vorgabe), cover (füllend,\n"
    "                      beschnitten), stretch (verzerrt), none (Punkt für Punkt)\n"
    "  --dither=ART        Rasterung: floyd-steinberg (Vorgabe), atkinson, ordered,\n"
    "                      threshold\n"
    "  --threshold=N       Schwelle 0 bis 255 (Vorgabe 128); heller ist weiß\n"
    "  --invert            Schwarz und Weiß tauschen\n"
    "  --write-pcx=DATEI   das Ergebnis auch als einfarbige PCX-Grafik schreiben\n"
    "  --full-width        alle 240 Spalten umwandeln: vierzig Zeilen, 10 bis 57\n"
    "  --check             BASIC-Zeilen prüfen und den Bildschirm als PBM ausgeben\n"
    "  -h, --help          diese Hilfe anzeigen und beenden\n"
    "  -V, --version       Versionsangabe anzeigen und beenden\n"
    "  --                  alles Folgende ist ein Dateiname\n"
    "\n"
    "Rückgabewert:\n"
    "  0  Erfolg, auch wenn eine Warnung ausgegeben wurde\n"
    "  1  die Datei kann nicht gelesen oder dekodiert oder die Ausgabe nicht\n"
    "     geschrieben werden, mit --check auch: eine Zeile ist keine GPRINT-Zeile\n"
    "     von Tamrilo\n"
    "  2  falscher Aufruf\n";

// Everything the command line chooses.
struct Options {
    std::string file;
    tamrilo::ImportOptions import;
    std::string writePcx;    // empty: none
    bool fullWidth = false;  // all 240 columns, forty lines
    bool check = false;      // run a file of lines on the screen model
};

int usageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    std::fprintf(stderr, "Weitere Informationen mit »%s --help«.\n", kProgram);
    return kExitUsage;
}

bool writeAll(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// The system's reason in the user's language; loading the locale only here keeps the usual
// run fast.
const char* systemReason(int errorNumber, const std::string& fallback) {
    std::setlocale(LC_ALL, "");
    return errorNumber != 0 ? std::strerror(errorNumber) : fallback.c_str();
}

// A pipe or a device (a process substitution, /dev/null) is written to as it stands, as by any
// Unix tool; a file is replaced whole or not at all.
std::optional<std::string> writeThrough(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string reason = std::strerror(n < 0 ? errno : EIO);
            ::close(fd);
            return reason;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        return std::string(std::strerror(errno));
    }
    return std::nullopt;
}

bool isPipeOrDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool writePcxFile(const std::string& path, const tamrilo::ImageStore& store) {
    const std::vector<std::uint8_t> pcx = tamrilo::encodeOneBitPcx(store);
    const std::string_view bytes(reinterpret_cast<const char*>(pcx.data()), pcx.size());
    // Before the write, so that its reason comes in the user's language.
    std::setlocale(LC_ALL, "");
    const auto failure = isPipeOrDevice(path) ? writeThrough(path, bytes)
                                              : tamrilo::writeFileAtomically(path, bytes);
    if (failure) {
        std::fprintf(stderr, "%s: %s: PCX-Datei kann nicht geschrieben werden: %s\n", kProgram,
                     path.c_str(), failure->c_str());
    }
    return !failure;
}

std::string shownName(const std::string& name) {
    return name == "-" ? std::string("Standardeingabe") : name;
}

int unreadable(const std::string& name, const tamrilo::FileBytes& file) {
    std::fprintf(stderr, "%s: %s: Datei kann nicht gelesen werden: %s\n", kProgram,
                 shownName(name).c_str(), systemReason(file.errorNumber, file.error));
    return kExitUnreadable;
}

int convert(const Options& options) {
    const std::string& name = options.file;
    const bool fullWidth = options.fullWidth;
    const bool fromStdin = name == "-";
    const std::string shown = shownName(name);
    const tamrilo::FileBytes file =
        fromStdin ? tamrilo::readPictureStream(STDIN_FILENO, tamrilo::needsImport,
                                               tamrilo::kMaxImportBytes)
                  : tamrilo::readPictureFile(name, tamrilo::needsImport, tamrilo::kMaxImportBytes);
    if (!file.ok()) {
        return unreadable(name, file);
    }

    // A fresh store and an empty text, as in a window that was just started.
    tamrilo::ImageStore store;
    store.FileName = name;
    tamrilo::LineMemo memo;
    std::vector<std::string> warnings;
    if (tamrilo::needsImport(file.bytes)) {
        const tamrilo::ScaledPicture picture =
            tamrilo::scalePictureBytes(file.bytes, options.import.fit);
        if (!picture.ok()) {
            std::fprintf(stderr, "%s: %s: %s\n", kProgram, shown.c_str(), picture.error.c_str());
            return kExitUnreadable;
        }
        warnings = tamrilo::loadImported(picture, options.import, store, memo);
    } else {
        warnings = tamrilo::decodePcx(file.bytes, store, memo).warnings();
    }
    if (fullWidth) {
        tamrilo::noteFullWidth(memo, 0);
    }
    // The report goes to standard error, the lines alone to standard output.
    for (const std::string& line : memo.lines()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "%s: Warnung: %s: %s\n", kProgram, shown.c_str(), warning.c_str());
    }
    if (!options.writePcx.empty() && !writePcxFile(options.writePcx, store)) {
        return kExitUnreadable;
    }

    std::string text;
    for (const std::string& line : tamrilo::gprintLines(store, fullWidth)) {
        text += line;
        text += '\n';
    }
    if (!writeAll(stdout, text) || std::fflush(stdout) != 0) {
        std::perror("tamrilo-convert: Standardausgabe");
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

// An option of the import; false with `error` set when its value is wrong, nullopt when arg
// is no such option.
std::optional<bool> importOption(std::string_view arg, Options& options, std::string& error) {
    if (arg == "--invert") {
        options.import.invert = true;
        return true;
    }
    if (const auto v = valueOf(arg, "--fit")) {
        return chooseWord(tamrilo::kFits, *v, "unbekannte Einpassung", options.import.fit, error);
    }
    if (const auto v = valueOf(arg, "--dither")) {
        return chooseWord(tamrilo::kDithers, *v, "unbekannte Rasterung", options.import.dither,
                          error);
    }
    if (const auto v = valueOf(arg, "--threshold")) {
        int n = 0;
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
        if (ec != std::errc() || end != v->data() + v->size() || n < 0 || n > 255) {
            error = "die Schwelle »" + std::string(*v) + "« ist keine Zahl von 0 bis 255";
            return false;
        }
        options.import.threshold = n;
        return true;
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
            std::fputs(kHelp, stdout);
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
        std::string error;
        if (arg == "--full-width") {
            options.fullWidth = true;
        } else if (const auto known = importOption(arg, options, error)) {
            if (!*known) {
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
    // Replacing the file that standard output writes to would lose the lines.
    if (!options.writePcx.empty() &&
        tamrilo::namesSameRegularFile(options.writePcx, STDOUT_FILENO)) {
        return usageError("--write-pcx=" + options.writePcx +
                          " ist dieselbe Datei wie die Standardausgabe; die BASIC-Zeilen gingen "
                          "verloren");
    }
    return options.check ? check(options.file) : convert(options);
}
