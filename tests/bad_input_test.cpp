// Every file a user or a script may hand over gives the expected result or a clear message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "BadInputs.h"
#include "PcxBuilder.h"
#include "Process.h"

namespace tamrilo {
namespace {

TEST(BadInput, ConverterGivesTheResultOrAClearMessage) {
    for (const test::BadInput& row : test::makeBadInputs("bad-cli")) {
        SCOPED_TRACE(row.name);
        const test::ProcessResult r = test::runProcess({TAMRILO_CONVERT, row.path});
        if (!row.importedAs.empty()) {
            // Imported: the report line names the format, or the message names it.
            EXPECT_EQ(r.exitCode, row.importFails ? 1 : 0);
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), row.importFails ? 0 : 16);
            const std::string start =
                row.importFails ? "tamrilo-convert: " + row.path + ": " + row.importedAs + "-Bild "
                                : row.importedAs + " ";
            EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
        } else if (row.readable) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
            // A version line exactly when the file reached its byte 1.
            EXPECT_EQ(r.err.rfind('v', 0) == 0, row.linesAdded == 17) << r.err;
            EXPECT_EQ(r.err.find("Warnung") != std::string::npos, row.warns) << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.out.empty());
            EXPECT_NE(r.err.find(row.path), std::string::npos);
            EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
        }
    }
}

TEST(BadInput, ConverterRefusesAFileItMayNotRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "covered by the table when not run as root";
    }
    // As root every file is readable: run the converter as the unprivileged user nobody.
    const std::string dir = test::scratchDir("bad-perm");
    ::chmod(dir.c_str(), 0755);
    const std::string secret = dir + "/geheim.pcx";
    test::writeFile(secret, test::Bytes(200, 0));
    ::chmod(secret.c_str(), 0600);
    const test::ProcessResult r = test::runProcess(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", TAMRILO_CONVERT, secret});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("geheim.pcx: Datei kann nicht gelesen werden: Keine Berechtigung"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace tamrilo
