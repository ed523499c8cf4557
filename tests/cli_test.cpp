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

const std::string kConvert = TAMRILO_CONVERT;

// The worked example picture of the generator, as a PCX file.
test::Bytes workedExampleFile() {
    bool dark[kWidth][kHeight] = {};
    for (int y = 0; y < 8; ++y) {
        dark[0][y] = true;
    }
    dark[1][0] = dark[2][7] = dark[3][3] = dark[24][8] = dark[49][31] = true;
    dark[96][16] = dark[96][17] = dark[100][0] = true;
    return test::pcxHeader() + test::encodePoints(dark);
}

int lineCount(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(Converter, WritesExactlyTheSixteenLinesAndTheReportOnStderr) {
    const std::string path = test::scratchDir("cli-ok") + "/worked.pcx";
    test::writeFile(path, workedExampleFile());
    const std::string expected = test::readText(TAMRILO_TEST_DATA "/worked-example.bas");

    ProcessResult r = runProcess({kConvert, path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "v5 Byte/Z.30\n");

    r = runProcess({kConvert, "-"}, Stdin::File, path);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "v5 Byte/Z.30\n");

    r = runProcess({kConvert, "--", path});
    EXPECT_EQ(r.out, expected);
}

TEST(Converter, BundledExamplesConvertWithoutWarning) {
    for (const char* name : {"tamrilo.pcx", "frame.pcx"}) {
        SCOPED_TRACE(name);
        const ProcessResult r = runProcess({kConvert, std::string(TAMRILO_EXAMPLES "/") + name});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(lineCount(r.out), 16);
        EXPECT_EQ(r.err, "v5 Byte/Z.30\n");
    }
}

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    Stdin stdinMode;
    int exitCode;
    int stdoutLines;
    std::string stderrHas;
};

TEST(Converter, TableOfCalls) {
    const std::string dir = test::scratchDir("cli-table");
    const std::string shortFile = dir + "/kurz.pcx";
    test::writeFile(shortFile, test::pcxHeader() + test::bytes({0x00, 0xC4}));
    const std::string empty = dir + "/leer.pcx";
    test::writeFile(empty, {});
    const std::string fifo = dir + "/fifo.pcx";
    ::mkfifo(fifo.c_str(), 0600);

    const CliCase cases[] = {
        {"no argument", {}, Stdin::Null, 2, 0, "DATEI fehlt"},
        {"two files", {shortFile, shortFile}, Stdin::Null, 2, 0, "nur eine DATEI"},
        {"unknown option", {"-x"}, Stdin::Null, 2, 0, "unbekannte Option »-x«"},
        {"help", {"--help"}, Stdin::Null, 0, 28, ""},
        {"version", {"--version"}, Stdin::Null, 0, 1, ""},
        {"missing file",
         {dir + "/fehlt.pcx"},
         Stdin::Null,
         1,
         0,
         "fehlt.pcx: Datei kann nicht gelesen werden: No such file or directory"},
        {"directory", {dir}, Stdin::Null, 1, 0, "Is a directory"},
        {"fifo never blocks", {fifo}, Stdin::Null, 1, 0, "keine gewöhnliche Datei"},
        {"short file warns", {shortFile}, Stdin::Null, 0, 16, "nur 5 von 960 Bildbytes"},
        {"cut run warns", {shortFile}, Stdin::Null, 0, 16, "mitten in einer Wiederholung"},
        {"empty file warns", {empty}, Stdin::Null, 0, 16, "nur 0 von 960"},
        {"empty stdin",
         {"-"},
         Stdin::Null,
         0,
         16,
         "Standardeingabe: Die Datei liefert nur 0 von 960"},
        {"closed stdin",
         {"-"},
         Stdin::Closed,
         1,
         0,
         "Standardeingabe: Datei kann nicht gelesen werden: Bad file descriptor"},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{kConvert};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runProcess(argv, c.stdinMode);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(lineCount(r.out), c.stdoutLines) << r.out;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.out.empty());
        }
    }
}

TEST(Converter, AFailedWriteIsNotReportedAsSuccess) {
    const std::string example = TAMRILO_EXAMPLES "/tamrilo.pcx";
    for (const char* target : {"closed", "/dev/full"}) {
        SCOPED_TRACE(target);
        const ProcessResult r = runProcess({kConvert, example}, Stdin::Null, {}, target);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("tamrilo-convert: Standardausgabe: "), std::string::npos) << r.err;
    }
}

TEST(Converter, HelpNamesTheOptionsAndVersionTheProgram) {
    const ProcessResult help = runProcess({kConvert, "--help"});
    EXPECT_NE(help.out.find("Aufruf: tamrilo-convert"), std::string::npos);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    const ProcessResult version = runProcess({kConvert, "-V"});
    EXPECT_EQ(version.out, "tamrilo-convert 0.4ß\n");
}

}  // namespace
}  // namespace tamrilo
