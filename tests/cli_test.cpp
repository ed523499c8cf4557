/*
 * Runs the converter as a child process and checks what a caller sees: exit status, standard
 * output, standard error and the files left behind. A test that needs files makes its own scratch
 * directory, writes small inputs byte by byte and compares the result of runProcess with exact
 * text or a part of it. Status 0 is success, 1 a file or an output that failed, 2 a call that is
 * refused as wrong usage. Several tests feed output back in: the BASIC lines go through --check, a
 * written PCX is converted again. Some also need a shell, netpbm, ImageMagick and Pillow with
 * Python on the machine.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "PcxBuilder.h"
#include "Process.h"

namespace tamrilo {
namespace {
using test::operator+;

using test::ProcessResult;
using test::runProcess;
using test::Stdin;

// The program under test, its path set by the build. It heads each argument list, and in the shell
// commands it is passed as $0, so the script text needs no quoting of the path.
const std::string kConvert = TAMRILO_CONVERT;

// The worked example picture of the generator, as a PCX file.
test::Bytes workedExampleFile() {
    // Indexed column first, then row; the empty braces make every point light, so only the points
    // set below are dark.
    bool dark[kWidth][kHeight] = {};
    for (int y = 0; y < 8; ++y) {
        dark[0][y] = true;
    }
    // Single points at the edges of what is printed: (24, 8) is just below the first eight rows,
    // (49, 31) is in the last row, and column 96 is the last one that the sixteen lines show.
    // Column 100 lies beyond it, so its point is in the file but must not show in the lines.
    dark[1][0] = dark[2][7] = dark[3][3] = dark[24][8] = dark[49][31] = true;
    dark[96][16] = dark[96][17] = dark[100][0] = true;
    return test::pcxHeader() + test::encodePoints(dark);
}

// Counts newline characters, not lines of text: "a\nb" gives 1 and an empty string 0. A last line
// without its newline is therefore missed, which matters where a test wants no output at all.
int lineCount(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// The same picture is given by name, as standard input and after "--"; the lines must be the same
// bytes each time.
TEST(Converter, WritesExactlyTheSixteenLinesAndTheReportOnStderr) {
    const std::string path = test::scratchDir("cli-ok") + "/worked.pcx";
    test::writeFile(path, workedExampleFile());
    const std::string expected = test::readText(TAMRILO_TEST_DATA "/worked-example.bas");

    ProcessResult r = runProcess({kConvert, path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
    // Compared whole, so an added warning would fail the test too. The 30 is the bytes per row:
    // 240 points at eight to the byte.
    EXPECT_EQ(r.err, "v5 Byte/Z.30\n");

    // With "-" the converter reads standard input, which runProcess connects to the file named
    // last. The report must not differ from that of a named file.
    r = runProcess({kConvert, "-"}, Stdin::File, path);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "v5 Byte/Z.30\n");

    // "--" ends the options, and the name after it is still taken as the picture.
    r = runProcess({kConvert, "--", path});
    EXPECT_EQ(r.out, expected);
}

// The exact comparison of standard error is what proves that there is no warning, because a
// warning would stand there beside the version line.
TEST(Converter, BundledExamplesConvertWithoutWarning) {
    for (const char* name : {"tamrilo.pcx", "frame.pcx"}) {
        SCOPED_TRACE(name);
        const ProcessResult r = runProcess({kConvert, std::string(TAMRILO_EXAMPLES "/") + name});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(lineCount(r.out), 16);
        EXPECT_EQ(r.err, "v5 Byte/Z.30\n");
    }
}

// One call and what it must give. The arguments leave out the program, which the loop puts in
// front. stdoutLines counts newlines as lineCount does. stderrHas is only searched for, so an
// empty string matches whatever was reported and such a row says nothing about standard error.
struct CliCase {
    const char* name;
    std::vector<std::string> args;
    Stdin stdinMode;
    int exitCode;
    int stdoutLines;
    std::string stderrHas;
};

// Each row is a call of its own on files made once up front, so no row may change a file that a
// later one reads. The row for --help fixes the length of the help at 73 lines and has to follow
// when the text grows.
TEST(Converter, TableOfCalls) {
    const std::string dir = test::scratchDir("cli-table");
    // After the header come one plain byte, 0x00, and 0xC4, which starts a run: its two top bits
    // mark the run and the low six give the count 4, but the byte to repeat is missing. That makes
    // 1 + 4 = 5 of the 30 * 32 = 960 picture bytes, the numbers in the warning, and the file ends
    // inside a run, which another row looks for.
    const std::string shortFile = dir + "/kurz.pcx";
    test::writeFile(shortFile, test::pcxHeader() + test::bytes({0x00, 0xC4}));
    const std::string empty = dir + "/leer.pcx";
    test::writeFile(empty, {});
    // Nobody opens this pipe for writing, so a converter that simply opened it for reading would
    // wait forever. The rows that use it expect a refusal instead, both with and without --check.
    const std::string fifo = dir + "/fifo.pcx";
    ::mkfifo(fifo.c_str(), 0600);
    // Grown to 2 << 20 = 2097152 bytes without writing them, twice the 1048576 bytes that --check
    // accepts.
    const std::string huge = dir + "/riesig.bas";
    test::writeFile(huge, {});
    std::filesystem::resize_file(huge, 2 << 20);
    const std::string badBasic = dir + "/falsch.bas";
    test::writeFile(badBasic, test::bytes({'1', '0', ' ',  'G',  'P', 'R', 'I', 'N', 'T', ' ',
                                           '1', ';', '\r', '\n', '1', '1', ' ', 'E', 'N', 'D'}));
    // The eight bytes of the PNG signature and two more: enough to be recognised as PNG, too few
    // for the four-byte length of a first chunk. So the error comes from decoding and not from an
    // unknown format.
    const std::string brokenPng = dir + "/kaputt.png";
    test::writeFile(brokenPng, test::bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}));
    // A grey picture of two points side by side, black (0) and white (255). It also serves as
    // standard input for the rows in mode File.
    const std::string pgm = dir + "/grau.pgm";
    test::writeFile(pgm,
                    test::bytes({'P', '5', ' ', '2', ' ', '1', ' ', '2', '5', '5', ' ', 0, 255}));

    // What can be judged from the arguments alone ends with status 2, what needs the file with
    // status 1. For the crop, "1,2,3" lacks a number and gives 2, while "2,0,1,1" is well formed
    // but starts right of a picture whose columns are 0 and 1, so it gives 1; "1,0,1,1" is the
    // right-hand point and works. In the row with all tones and turns --flip=v stands before
    // --flip=h, yet the report names the horizontal flip first: its order does not follow the
    // call.
    const CliCase cases[] = {
        {"no argument", {}, Stdin::Null, 2, 0, "DATEI fehlt"},
        {"two files", {shortFile, shortFile}, Stdin::Null, 2, 0, "nur eine DATEI"},
        {"unknown option", {"-x"}, Stdin::Null, 2, 0, "unbekannte Option »-x«"},
        {"help", {"--help"}, Stdin::Null, 0, 73, ""},
        {"version", {"--version"}, Stdin::Null, 0, 1, ""},
        {"missing file",
         {dir + "/fehlt.pcx"},
         Stdin::Null,
         1,
         0,
         "fehlt.pcx: Datei kann nicht gelesen werden: Datei oder Verzeichnis nicht gefunden"},
        {"directory", {dir}, Stdin::Null, 1, 0, "Ist ein Verzeichnis"},
        {"fifo never blocks", {fifo}, Stdin::Null, 1, 0, "keine gewöhnliche Datei"},
        {"short file warns", {shortFile}, Stdin::Null, 0, 16, "nur 5 von 960 Bildbytes"},
        {"full width",
         {"--full-width", shortFile},
         Stdin::Null,
         0,
         40,
         "v5 Byte/Z.30, alle 240 Spalten\n"},
        {"full width, no version line",
         {empty, "--full-width"},
         Stdin::Null,
         0,
         40,
         "alle 240 Spalten\n"},
        {"check and full width",
         {"--check", "--full-width", badBasic},
         Stdin::Null,
         2,
         0,
         "--check und --full-width"},
        {"check without file", {"--check"}, Stdin::Null, 2, 0, "DATEI fehlt"},
        {"check and fit",
         {"--fit=cover", "--check", badBasic},
         Stdin::Null,
         2,
         0,
         "--check und --fit gehen nicht zusammen"},
        {"check and dither",
         {"--check", "--dither=atkinson", badBasic},
         Stdin::Null,
         2,
         0,
         "--check und --dither gehen nicht zusammen"},
        {"check and threshold",
         {"--check", badBasic, "--threshold=9"},
         Stdin::Null,
         2,
         0,
         "--check und --threshold gehen nicht zusammen"},
        {"check and invert",
         {"--check", "--invert", badBasic},
         Stdin::Null,
         2,
         0,
         "--check und --invert gehen nicht zusammen"},
        {"check and write-pcx",
         {"--check", "--write-pcx=" + dir + "/nie.pcx", badBasic},
         Stdin::Null,
         2,
         0,
         "--check und --write-pcx gehen nicht zusammen"},
        {"check with a file named like an option",
         {"--check", "--", "--invert"},
         Stdin::Null,
         1,
         0,
         "--invert: Datei kann nicht gelesen werden"},
        {"check a bad line",
         {"--check", badBasic},
         Stdin::Null,
         1,
         0,
         "falsch.bas: Zeile 2: keine Anweisung GPRINT oder GCURSOR, an Stelle 4 („E“)\n  11 END\n"},
        {"check a missing file",
         {"--check", dir + "/fehlt.bas"},
         Stdin::Null,
         1,
         0,
         "fehlt.bas: Datei kann nicht gelesen werden: Datei oder Verzeichnis nicht gefunden"},
        {"check a file too big",
         {"--check", huge},
         Stdin::Null,
         1,
         0,
         "riesig.bas: Datei ist größer als 1048576 Bytes"},
        {"check a fifo", {"--check", fifo}, Stdin::Null, 1, 0, "keine gewöhnliche Datei"},
        {"check closed stdin",
         {"--check", "-"},
         Stdin::Closed,
         1,
         0,
         "Standardeingabe: Datei kann nicht gelesen werden"},
        {"cut run warns", {shortFile}, Stdin::Null, 0, 16, "mitten in einer Wiederholung"},
        {"empty file warns", {empty}, Stdin::Null, 0, 16, "nur 0 von 960"},
        {"empty stdin",
         {"-"},
         Stdin::Null,
         0,
         16,
         "Standardeingabe: Die Datei liefert nur 0 von 960"},
        {"unknown fit", {"--fit=fill", pgm}, Stdin::Null, 2, 0, "unbekannte Einpassung »fill«"},
        {"crop", {"--crop=1,0,1,1", pgm}, Stdin::Null, 0, 16, "(Ausschnitt 1,0 1×1)"},
        {"crop without height", {"--crop=1,2,3", pgm}, Stdin::Null, 2, 0, "ist nicht X,Y,B,H"},
        {"crop outside", {"--crop=2,0,1,1", pgm}, Stdin::Null, 1, 0, "liegt nicht im Bild"},
        {"unknown dither", {"--dither=x", pgm}, Stdin::Null, 2, 0, "unbekannte Rasterung »x«"},
        {"threshold too large", {"--threshold=256", pgm}, Stdin::Null, 2, 0, "0 bis 255"},
        {"threshold no number", {"--threshold=1a", pgm}, Stdin::Null, 2, 0, "»1a«"},
        {"write-pcx without name", {"--write-pcx=", pgm}, Stdin::Null, 2, 0, "Dateinamen"},
        {"unknown tone",
         {"--tone=gamma", pgm},
         Stdin::Null,
         2,
         0,
         "unbekannte Tonwerte »gamma« (erlaubt: linear, srgb)"},
        {"brightness too large",
         {"--brightness=101", pgm},
         Stdin::Null,
         2,
         0,
         "die Helligkeit »101« ist keine Zahl von -100 bis 100"},
        {"contrast with two signs", {"--contrast=+-5", pgm}, Stdin::Null, 2, 0, "»+-5«"},
        {"rotation not a right angle",
         {"--rotate=45", pgm},
         Stdin::Null,
         2,
         0,
         "unbekannte Drehung »45« (erlaubt: 0, 90, 180, 270)"},
        {"flip both at once", {"--flip=hv", pgm}, Stdin::Null, 2, 0, "unbekannte Spiegelung »hv«"},
        {"check and tone", {"--check", "--tone=srgb", badBasic}, Stdin::Null, 2, 0, "--tone"},
        {"imported",
         {"--fit=none", "--dither=ordered", pgm},
         Stdin::Null,
         0,
         16,
         "PGM 2×1 → 97×32 (Unverändert), Raster (Bayer 8×8)\n"},
        {"imported with every tone and turn",
         {"--tone=srgb", "--brightness=+20", "--contrast=-10", "--auto-levels", "--rotate=90",
          "--flip=v", "--flip=h", pgm},
         Stdin::Null,
         0,
         16,
         "PGM 2×1 → 97×32 (90° rechts gedreht, waagrecht gespiegelt, senkrecht gespiegelt), "
         "Floyd-Steinberg gleichmäßig, sRGB-Werte, Helligkeit +20, Kontrast -10, Tonwerte "
         "automatisch\n"},
        {"imported from stdin", {"--invert", "-"}, Stdin::File, 0, 16, "PGM 2×1 → 97×32, "},
        {"decode error",
         {brokenPng},
         Stdin::Null,
         1,
         0,
         "kaputt.png: PNG-Bild kann nicht dekodiert werden: die Datei endet vorzeitig"},
        // The lines are out before the PCX is written.
        {"pcx not writable",
         {"--write-pcx=" + dir + "/fehlt/x.pcx", pgm},
         Stdin::Null,
         1,
         16,
         "x.pcx: PCX-Datei kann nicht geschrieben werden: Datei oder Verzeichnis nicht gefunden"},
        {"closed stdin",
         {"-"},
         Stdin::Closed,
         1,
         0,
         "Standardeingabe: Datei kann nicht gelesen werden: Ungültiger Dateideskriptor"},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{kConvert};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The picture is passed for each row, but it matters only to those whose mode is File.
        const ProcessResult r = runProcess(argv, c.stdinMode, pgm);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(lineCount(r.out), c.stdoutLines) << r.out;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
        // A count of 0 would let a piece of a line without a newline pass, so failed calls are
        // also checked for completely empty output. The row with the unwritable PCX is left out
        // because its sixteen lines are rightly there.
        if (c.exitCode != 0 && c.stdoutLines == 0) {
            EXPECT_TRUE(r.out.empty());
        }
    }
}

// The second machine: its lines, its check, its picture, and what it refuses.
TEST(Converter, TableOfCallsForThePcG850v) {
    // The example picture is 240 × 32 points, so on the screen of 144 × 48 it is cut, with a
    // warning, but still converted with status 0.
    const std::string dir = test::scratchDir("cli-g850v");
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    const std::string pgm = dir + "/grau.pgm";
    test::writeFile(pgm,
                    test::bytes({'P', '5', ' ', '2', ' ', '1', ' ', '2', '5', '5', ' ', 0, 255}));
    // The string holds the digits "ff" in lower case. The same file must fail for one machine and
    // pass for the other, so the rule belongs to the machine and not to the reading of lines in
    // general.
    const std::string lower = dir + "/klein.bas";
    test::writeFile(lower, test::bytes({'1', '0', ' ', 'G', 'P', 'R', 'I', 'N', 'T', ' ', '"', 'f',
                                        'f', '"', '\n'}));
    // The plain form has 18 lines, and --program adds two to them. The last row counts 2 because
    // the check prints a PBM: its header "P4" and "240 32" ends two lines, and its raster holds no
    // byte 0x0A, which lineCount would count as well.
    const CliCase cases[] = {
        {"lines", {"--machine=pc-g850v", example}, Stdin::Null, 0, 18, "v5 Byte/Z.30, PC-G850V\n"},
        {"a PC-E500 picture is cut",
         {"--machine=pc-g850v", example},
         Stdin::Null,
         0,
         18,
         "Warnung: " + example +
             ": Das Bildfenster im Kopf ist 240 × 32 Punkte groß, nicht 144 × 48"},
        {"program in hex",
         {"--machine=pc-g850v", "--program", "--hex", example},
         Stdin::Null,
         0,
         20,
         "PC-G850V"},
        {"the default", {"--machine=pc-e500", example}, Stdin::Null, 0, 16, "v5 Byte/Z.30\n"},
        {"imports fit its screen",
         {"--machine=pc-g850v", pgm},
         Stdin::Null,
         0,
         18,
         "PGM 2×1 → 144×48, "},
        {"no full width",
         {"--machine=pc-g850v", "--full-width", example},
         Stdin::Null,
         2,
         0,
         "--full-width gibt es für den PC-G850V nicht: seine Zeilen zeigen immer den ganzen "
         "Bildschirm"},
        {"unknown machine",
         {"--machine=pc-1500", example},
         Stdin::Null,
         2,
         0,
         "unbekanntes Zielgerät »pc-1500« (erlaubt: pc-e500, pc-g850v)"},
        {"check refuses lower case",
         {"--check", "--machine=pc-g850v", lower},
         Stdin::Null,
         1,
         0,
         "klein.bas: Zeile 1: in der Zeichenkette steht eine kleine Hexadezimalziffer"},
        {"the PC-E500 takes it", {"--check", lower}, Stdin::Null, 0, 2, ""},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{kConvert};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runProcess(argv, c.stdinMode);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(lineCount(r.out), c.stdoutLines) << r.out;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    }

    // The check of its lines draws its whole screen, as its PCX holds it.
    const std::string bas = dir + "/bild.bas";
    // One call yields both the lines and the PCX, so the two can be compared as forms of the same
    // picture.
    const std::string pcx = dir + "/bild.pcx";
    const ProcessResult lines =
        runProcess({kConvert, "--machine=pc-g850v", "--hex", "--write-pcx=" + pcx, example});
    test::writeFile(bas, test::Bytes(lines.out.begin(), lines.out.end()));
    // The machine has to be named again here; without it --check draws the screen of 240 × 32.
    const ProcessResult pbm = runProcess({kConvert, "--check", "--machine=pc-g850v", bas});
    EXPECT_EQ(pbm.exitCode, 0) << pbm.err;
    EXPECT_EQ(pbm.out.substr(0, 10), "P4\n144 48\n");
    // Ten bytes of header, then 144 / 8 = 18 bytes for each of the 48 rows: 874 in all.
    EXPECT_EQ(pbm.out.size(), 10u + 18 * 48);
    // Converting the written PCX must give the lines it was written with. This time the size fits
    // the screen, so the report has 18 bytes per row and, being compared whole, no warning about
    // the picture window.
    const ProcessResult again = runProcess({kConvert, "--machine=pc-g850v", "--hex", pcx});
    EXPECT_EQ(again.out, lines.out);
    EXPECT_EQ(again.err, "v5 Byte/Z.18, PC-G850V\n");
}

// The program and the compact form, alone and together: each draws on the model what the
// plain lines of its width draw, and the program starts with CLS.
TEST(Converter, ProgramAndHexFormsDrawWhatThePlainLinesDraw) {
    const std::string dir = test::scratchDir("cli-forms");
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    // Converts the example with the given options, stores the lines under the given name and lets
    // --check draw them; returns the lines and the drawn PBM. It takes the arguments by value
    // because it adds the program and the picture to them. The checks inside are EXPECT, since
    // googletest's ASSERT cannot be used in a function that returns a value.
    auto screenOf = [&](std::vector<std::string> args, const std::string& name) {
        args.insert(args.begin(), kConvert);
        args.push_back(example);
        const ProcessResult lines = runProcess(args);
        EXPECT_EQ(lines.exitCode, 0) << lines.err;
        test::writeFile(dir + "/" + name, test::Bytes(lines.out.begin(), lines.out.end()));
        const ProcessResult check = runProcess({kConvert, "--check", dir + "/" + name});
        EXPECT_EQ(check.exitCode, 0) << name << ": " << check.err;
        return std::make_pair(lines.out, check.out);
    };
    // The two references, one per width. Another form is right if it draws the same screen,
    // however different its text is.
    const auto sixteen = screenOf({}, "plain.bas");
    const auto forty = screenOf({"--full-width"}, "forty.bas");
    struct Case {
        std::vector<std::string> args;
        bool fullWidth;
        const char* first;
    };
    const Case cases[] = {
        {{"--program"}, false, "5 CLS\n"},
        {{"--hex"}, false, "10 GPRINT \""},
        {{"--program", "--hex", "--full-width"}, true, "5 CLS\n"},
    };
    for (const Case& c : cases) {
        const auto [lines, screen] = screenOf(c.args, "form.bas");
        // Set only after the run, because it shows the start of the lines that came out; failures
        // inside screenOf are told apart by their own text.
        SCOPED_TRACE(lines.substr(0, 40));
        EXPECT_EQ(lines.substr(0, std::string(c.first).size()), c.first);
        // Compares the PBM byte for byte, so a single point too many or too few fails.
        EXPECT_EQ(screen, c.fullWidth ? forty.second : sixteen.second);
    }
}

// What --check draws from the converter's own lines, in either width and with either line end,
// read by netpbm as a picture of the same points.
TEST(Converter, CheckShowsWhatTheLinesDrawAsPbm) {
    const std::string dir = test::scratchDir("cli-check");
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    const ProcessResult sixteen = runProcess({kConvert, example});
    const ProcessResult forty = runProcess({kConvert, "--full-width", example});
    ASSERT_EQ(forty.exitCode, 0);
    ASSERT_EQ(lineCount(forty.out), 40);
    // The full width only appends: the first sixteen of its forty lines are the normal output
    // unchanged, and 24 more follow.
    EXPECT_EQ(forty.out.substr(0, sixteen.out.size()), sixteen.out);
    EXPECT_EQ(forty.err, "v5 Byte/Z.30, alle 240 Spalten\n");

    // The same program with CR LF line ends, as a file from another system may have them.
    std::string crlf;
    for (char c : forty.out) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::string lf = dir + "/voll.bas";
    const std::string withCr = dir + "/voll-crlf.bas";
    test::writeFile(lf, test::Bytes(forty.out.begin(), forty.out.end()));
    test::writeFile(withCr, test::Bytes(crlf.begin(), crlf.end()));

    // ASSERT, because the comparisons that follow all rest on this picture.
    const ProcessResult whole = runProcess({kConvert, "--check", lf});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    EXPECT_EQ(whole.out.substr(0, 10), "P4\n240 32\n");
    // Neither the line end nor the way in, by name or as standard input, may change the drawn
    // picture.
    EXPECT_EQ(runProcess({kConvert, "--check", withCr}).out, whole.out);
    EXPECT_EQ(runProcess({kConvert, "--check", "-"}, Stdin::File, withCr).out, whole.out);

    // The picture itself, as netpbm reads the PCX file, is the screen of all 240 columns.
    const std::string screenFile = dir + "/bildschirm.pbm";
    // The output is stored so that netpbm can read it. Both pictures end in pnmtoplainpnm, which
    // gives them the same text layout and makes them comparable as strings. For the PCX,
    // -threshold decides each point by itself, where pgmtopbm would otherwise dither.
    test::writeFile(screenFile, test::Bytes(whole.out.begin(), whole.out.end()));
    const ProcessResult picture =
        runProcess({"/bin/sh", "-c",
                    "pcxtoppm " + example + " | ppmtopgm | pgmtopbm -threshold | pnmtoplainpnm"});
    const ProcessResult shown = runProcess({"/bin/sh", "-c", "pnmtoplainpnm " + screenFile});
    // The status of a pipeline is that of its last command. A failure of an earlier one shows in
    // the comparison of the points instead.
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, picture.out);

    // The sixteen lines leave the columns from 97 on light.
    const std::string part = dir + "/teil.bas";
    test::writeFile(part, test::Bytes(sixteen.out.begin(), sixteen.out.end()));
    const ProcessResult left = runProcess({kConvert, "--check", part});
    ASSERT_EQ(left.exitCode, 0);
    // Makes sure the example has dark points right of column 96; otherwise the loop would pass
    // even if nothing were left out.
    EXPECT_NE(left.out, whole.out);
    for (int y = 0; y < kHeight; ++y) {
        // Skips the ten bytes of the header "P4\n240 32\n"; each row takes 240 / 8 = 30 bytes, so
        // row 1 starts at byte 40.
        const std::size_t row = 10 + 30 * static_cast<std::size_t>(y);
        for (int k = 0; k < 30; ++k) {
            const auto got = static_cast<unsigned char>(left.out[row + k]);
            const auto all = static_cast<unsigned char>(whole.out[row + k]);
            // Column 96 is the top bit of byte 12; 97 to 103 are its lower bits.
            const unsigned keep = k < 12 ? 0xFF : k == 12 ? 0x80 : 0x00;
            // Bytes 0 to 11 are columns 0 to 95 and must be equal, in byte 12 only column 96 is
            // kept, and the rest must be 0, which is light in a PBM.
            EXPECT_EQ(got, all & keep) << "row " << y << " byte " << k;
        }
    }
}

// The pattern that netpbm_test.cpp draws, read back from a P1 or P4 file.
std::vector<bool> pbmPoints(const std::string& pbm) {
    // Unpacks the raw form P4 with exactly this header. For other text, such as the empty output
    // of a tool that failed, the result stays empty and cannot equal the 240 * 32 = 7680 points it
    // is compared with.
    std::vector<bool> points;
    if (pbm.rfind("P4\n240 32\n", 0) == 0) {
        for (std::size_t k = 10; k < pbm.size(); ++k) {
            // The leftmost point is the highest bit. As 240 is a multiple of eight, no row ends in
            // filler bits, and each bit is a point.
            for (int j = 7; j >= 0; --j) {
                points.push_back((static_cast<unsigned char>(pbm[k]) >> j) & 1);
            }
        }
    }
    return points;
}

TEST(Converter, WrittenPcxIsReadAsTheSamePointsByOtherToolsAndByItself) {
    const std::string dir = test::scratchDir("cli-write-pcx");
    const std::string source = dir + "/bild.pgm";
    // The picture already has the size of the screen and only the values 0 and 255, so there is
    // nothing to scale and no grey to spread, and the PCX can be expected to hold exactly these
    // points.
    std::string pgm = "P5\n240 32\n255\n";
    std::vector<bool> dark;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Blocks of three columns by two rows in slanting stripes: (3, 4) gives 1 + 2 = 3 and
            // is dark, (4, 2) gives 1 + 1 = 2 and is light. The dark right column and top row show
            // a picture that is shifted or cut off at these edges.
            const bool d = (x / 3 + y / 2) % 3 == 0 || x == 239 || y == 0;
            // Collected row by row from the left, the order in which pbmPoints returns its points.
            dark.push_back(d);
            pgm += d ? '\0' : '\xff';
        }
    }
    test::writeFile(source, test::Bytes(pgm.begin(), pgm.end()));
    const std::string pcx = dir + "/bild.pcx";
    const ProcessResult first = runProcess({kConvert, "--write-pcx=" + pcx, source});
    ASSERT_EQ(first.exitCode, 0) << first.err;

    // netpbm and Pillow read the file as the same points (1 = dark in PBM). ImageMagick 6.9
    // reads every one-bit PCX as its negative, netpbm's own too, whatever the palette says.
    const ProcessResult netpbm =
        runProcess({"sh", "-c", "pcxtoppm '" + pcx + "' | ppmtopgm | pgmtopbm -threshold"});
    EXPECT_EQ(pbmPoints(netpbm.out), dark) << netpbm.err;
    const ProcessResult magick = runProcess({"convert", pcx, "-depth", "1", "pbm:-"});
    // The comparison with the negative still proves that each point is in its place.
    std::vector<bool> negative = dark;
    negative.flip();
    EXPECT_EQ(pbmPoints(magick.out), negative) << magick.err;
    // Pillow holds light as set bits and PBM holds dark so, hence the 255 - v. The header is
    // flushed before the raster because the two go through different layers of sys.stdout. A wrong
    // size stops the script before it prints, which leaves pbmPoints empty.
    const ProcessResult pillow =
        runProcess({"/usr/bin/python3", "-c",
                    "import sys; from PIL import Image; im = Image.open(sys.argv[1]);"
                    "assert im.size == (240, 32), im.size;"
                    "sys.stdout.write('P4\\n240 32\\n'); sys.stdout.flush();"
                    "sys.stdout.buffer.write(im.convert('1').point(lambda v: 255 - v).tobytes())",
                    pcx});
    EXPECT_EQ(pbmPoints(pillow.out), dark) << pillow.err;

    // Loaded again, it takes the one-bit path and gives the same lines.
    const ProcessResult again = runProcess({kConvert, pcx});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, first.out);
    // The plain version line shows which path was taken: an imported picture would be reported
    // with its format and size, as the PGM is.
    EXPECT_EQ(again.err, "v5 Byte/Z.30\n");
}

// A PCX that cannot be written whole leaves the earlier file as it was: here no file may
// grow at all, so the write fails after the file was opened.
TEST(Converter, AFailedPcxWriteKeepsTheEarlierFile) {
    const std::string dir = test::scratchDir("cli-pcx-fail");
    const std::string pcx = dir + "/alt.pcx";
    // Three bytes that are no PCX, so that any replacement, even an incomplete one, would be
    // noticed.
    test::writeFile(pcx, test::Bytes{'a', 'l', 't'});
    // Standard error goes through a pipe, which the limit leaves alone.
    const ProcessResult r = runProcess(
        {"/bin/sh", "-c",
         "err=$( (ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\") 2>&1 >/dev/null ); s=$?;"
         " printf '%s\\n' \"$err\" >&2; exit $s",
         kConvert, "--write-pcx=" + pcx, TAMRILO_EXAMPLES "/tamrilo.pcx"});
    // The shell hands on the converter's own status. With a size limit of 0 a write to a file
    // raises SIGXFSZ, which would kill the process; the shell ignores that signal, and the setting
    // survives exec, so the write fails with an error and the converter can report it.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("alt.pcx: PCX-Datei kann nicht geschrieben werden: Die Datei ist zu groß"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(test::readText(pcx), "alt");
    // The old file is the only entry: no half-written file is left next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A pipe or a device is written to as it stands, not replaced by a file.
TEST(Converter, PcxGoesThroughAPipeOrADevice) {
    const std::string dir = test::scratchDir("cli-pcx-pipe");
    const std::string fifo = dir + "/rohr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is started in the background first, because opening a pipe for writing waits
    // until someone reads. The lines go to /dev/null, so the output holds only the first row of
    // od; the status is saved before wait, which lets the reader finish.
    const ProcessResult piped =
        runProcess({"/bin/sh", "-c",
                    "cat \"$1\" | od -An -tx1 | head -n 1 & \"$0\" --write-pcx=\"$1\" \"$2\""
                    " >/dev/null; s=$?; wait; exit $s",
                    kConvert, fifo, TAMRILO_EXAMPLES "/tamrilo.pcx"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.substr(0, 12), " 0a 05 01 01") << piped.out;  // a version 5 one-bit PCX
    struct stat st {};
    // Looks at the name itself without following a link: a regular file put in its place would no
    // longer be a pipe.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const ProcessResult null =
        runProcess({kConvert, "--write-pcx=/dev/null", TAMRILO_EXAMPLES "/tamrilo.pcx"});
    // Success alone is not enough; the check after it makes sure that the device is still a
    // device.
    EXPECT_EQ(null.exitCode, 0) << null.err;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The lines and the PCX would overwrite each other in one file. The first three names lead to
// whatever standard output is, the last is the file itself, so comparing names would not be enough
// to notice it.
TEST(Converter, PcxNamingStandardOutputIsRefusedWhenThatIsAFile) {
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    const std::string out = test::scratchDir("cli-pcx-stdout") + "/zeilen.bas";
    for (const std::string& name : {std::string("/dev/stdout"), std::string("/dev/fd/1"),
                                    std::string("/proc/self/fd/1"), out}) {
        SCOPED_TRACE(name);
        const ProcessResult r =
            runProcess({kConvert, "--write-pcx=" + name, example}, Stdin::Null, {}, out);
        // Standard output goes into the file here, so the test reads that file and not r.out.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("--write-pcx=" + name +
                             " ist dieselbe Datei wie die Standardausgabe; die BASIC-Zeilen"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(test::readText(out), "");  // nothing written, neither PCX nor lines
    }
    // Into a pipe both go, the lines first.
    const ProcessResult piped =
        runProcess({"/bin/sh", "-c",
                    "{ \"$0\" --write-pcx=/dev/stdout \"$1\"; echo \"Status $?\" >&2; } | cat",
                    kConvert, example});
    // The status is printed by the shell itself, since the status of the pipeline would be that of
    // cat.
    EXPECT_NE(piped.err.find("Status 0"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.out.substr(0, 10), "10 GPRINT ");
    // A PCX begins with the byte 0x0A, which is also a newline. The last newline in the whole
    // output is thus expected to be the first byte of the PCX, and the search must find the
    // signature one before pcxAt.
    const std::size_t pcxAt = piped.out.rfind("\n") + 1;
    EXPECT_EQ(piped.out.find(std::string("\x0a\x05\x01\x01")), pcxAt - 1) << piped.out;
}

// The picture the PCX would be made from is never replaced by it, under any of its names;
// refused as a usage error before anything is written.
TEST(Converter, PcxNamingTheInputIsRefused) {
    const std::string dir = test::scratchDir("cli-pcx-input");
    const std::string picture = dir + "/bild.pgm";
    const test::Bytes pgm = {'P', '5', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0};
    test::writeFile(picture, pgm);
    // The target is relative and is resolved from the directory of the link, so it leads to the
    // picture beside it.
    std::filesystem::create_symlink("bild.pgm", dir + "/verweis.pgm");
    // The same name twice, a link to the input, and the input as standard input. In the last case
    // the call names no input file, so the converter has to look at what standard input is
    // connected to.
    for (const auto& [pcx, input] :
         {std::pair{picture, picture}, std::pair{dir + "/verweis.pgm", picture},
          std::pair{picture, std::string("-")}}) {
        SCOPED_TRACE(pcx + " " + input);
        const ProcessResult r = runProcess({kConvert, "--write-pcx=" + pcx, input},
                                           input == "-" ? Stdin::File : Stdin::Null, picture);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(" ist dieselbe Datei wie die Eingabe; die Grafik ginge verloren"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        // Compared with the bytes written at the start: the refusal must come before the file is
        // opened for writing, which could already empty it.
        EXPECT_EQ(test::readText(picture), std::string(pgm.begin(), pgm.end()));
    }
}

// Status 1 means nothing was replaced: the PCX is written only once the lines are out.
TEST(Converter, APcxIsKeptWhenTheLinesCannotBeWrittenOrSent) {
    const std::string dir = test::scratchDir("cli-pcx-order");
    const std::string pcx = dir + "/alt.pcx";
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    test::writeFile(pcx, test::Bytes{'a', 'l', 't'});
    // On /dev/full each write fails for lack of space, so the lines cannot be put out and the PCX
    // must not be started.
    const ProcessResult full =
        runProcess({kConvert, "--write-pcx=" + pcx, example}, Stdin::Null, {}, "/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("Standardausgabe: "), std::string::npos) << full.err;
    // The same order holds for sending: the device does not exist, so the PCX must stay untouched
    // although standard output is in order.
    const ProcessResult sent =
        runProcess({kConvert, "--write-pcx=" + pcx, "--send=" + dir + "/kein-geraet", example});
    EXPECT_EQ(sent.exitCode, 1);
    // Checked once after both runs, which share the file: neither has replaced it or left another
    // beside it.
    EXPECT_EQ(test::readText(pcx), "alt");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// Text from a file or a name reaches the terminal with its control bytes escaped.
TEST(Converter, ControlBytesFromAFileAreEscapedInMessages) {
    const std::string dir = test::scratchDir("cli-escape");
    // The name holds the sequence with which a terminal changes its window title, from ESC to BEL;
    // printed raw, it would act on the terminal of whoever reads the message.
    const std::string pam = dir + "/titel\x1b]0;x\x07.pam";
    // A PAM signature followed by a header line that is the sequence for clearing the screen. The
    // decoder quotes the unknown line in its error, so file content reaches the message as well.
    test::writeFile(pam, test::Bytes{'P', '7', '\n', 0x1b, '[', '2', 'J', '\n'});
    const ProcessResult r = runProcess({kConvert, pam});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("titel\\x1b]0;x\\x07.pam: PAM-Bild kann nicht dekodiert werden: "
                         "unbekannte Kopfzeile »\\x1b[2J«"),
              std::string::npos)
        << r.err;
    // Besides ESC the line holds 0xC2 0x9B, the UTF-8 form of a control character that some
    // terminals treat like ESC and "[", and 0xFF, which is never valid in UTF-8. All of them must
    // appear as \x and two digits, byte by byte, while the plain letters between them stay.
    const std::string bas = dir + "/zeilen.bas";
    test::writeFile(bas, test::Bytes{'1', '0', ' ', 'G', 'P', 'R', 'I', 'N', 'T', ' ', 0x1b, 'c',
                                     0xc2, 0x9b, '2', 'J', 0xff, '\n'});
    const ProcessResult check = runProcess({kConvert, "--check", bas});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.err.find("\n  10 GPRINT \\x1bc\\xc2\\x9b2J\\xff\n"), std::string::npos)
        << check.err;
    // Looks through both messages whole, so a raw byte outside the quoted places is found too.
    for (const char c : r.err + check.err) {
        EXPECT_FALSE(c == '\x1b' || c == '\x07') << "raw control byte";
    }
}

TEST(Converter, AFailedWriteIsNotReportedAsSuccess) {
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    const std::string bas = TAMRILO_TEST_DATA "/worked-example.bas";
    // "closed" is a word that runProcess understands, the other a path. Both outputs are tried
    // with converting and with --check, as each writes its own kind of result.
    for (const char* target : {"closed", "/dev/full"}) {
        for (const auto& args : {std::vector<std::string>{kConvert, example},
                                 std::vector<std::string>{kConvert, "--check", bas}}) {
            // The brackets are needed: target is a plain C string, and adding " " to it directly
            // would be adding two pointers.
            SCOPED_TRACE(target + (" " + args.back()));
            const ProcessResult r = runProcess(args, Stdin::Null, {}, target);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("tamrilo-convert: Standardausgabe: "), std::string::npos) << r.err;
        }
    }
}

TEST(Converter, HelpNamesTheOptionsAndVersionTheProgram) {
    const ProcessResult help = runProcess({kConvert, "--help"});
    EXPECT_NE(help.out.find("Aufruf: tamrilo-convert"), std::string::npos);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    const ProcessResult version = runProcess({kConvert, "-V"});
    // Compared whole, so a new version number has to be entered here too. The short form -V is
    // used because the table already calls the long one.
    EXPECT_EQ(version.out, "tamrilo-convert 0.4ß\n");
}

}  // namespace
}  // namespace tamrilo
