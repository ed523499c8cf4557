// Writing a whole file at once: what stays of an earlier file, links and names.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "PcxBuilder.h"
#include "output/AtomicFile.h"

namespace tamrilo {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

std::size_t entries(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(AtomicFile, ReplacesKeepingPermissionsAndLinks) {
    const std::string dir = test::scratchDir("atomic");
    const std::string file = dir + "/zeilen.bas";
    test::writeFile(file, test::Bytes{'a', 'l', 't'});
    ::chmod(file.c_str(), 0600);
    ASSERT_FALSE(writeFileAtomically(file, "10 GPRINT 1;\n"));
    EXPECT_EQ(test::readText(file), "10 GPRINT 1;\n");
    EXPECT_EQ(modeOf(file), 0600u);

    // Through a link: the link stays, its target gets the bytes.
    fs::create_symlink("zeilen.bas", dir + "/verweis.bas");
    ASSERT_FALSE(writeFileAtomically(dir + "/verweis.bas", "neu\n"));
    EXPECT_TRUE(fs::is_symlink(dir + "/verweis.bas"));
    EXPECT_EQ(test::readText(file), "neu\n");

    // A new file under a name relative to the working folder, with the usual permissions.
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    const mode_t mask = ::umask(022);
    const auto failure = writeFileAtomically("neu.bas", "");
    ::umask(mask);
    fs::current_path(previous);
    ASSERT_FALSE(failure) << failure->text;
    EXPECT_EQ(test::readText(dir + "/neu.bas"), "");
    EXPECT_EQ(modeOf(dir + "/neu.bas"), 0644u);
    EXPECT_EQ(entries(dir), 3u);  // no temporary file left
}

// Names up to the longest a folder takes (255 bytes) are written, new and replaced: the
// temporary file's name does not grow with the target's.
TEST(AtomicFile, WritesNamesOfEveryValidLength) {
    const std::string dir = test::scratchDir("atomic-long");
    for (const std::size_t length : {std::size_t{248}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string file = dir + "/" + std::string(length - 4, 'n') + ".bas";
        ASSERT_FALSE(writeFileAtomically(file, "alt\n"));
        ASSERT_FALSE(writeFileAtomically(file, "neu\n"));
        EXPECT_EQ(test::readText(file), "neu\n");
    }
    EXPECT_EQ(entries(dir), 2u);
}

TEST(AtomicFile, ReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another owner";
    }
    const std::string file = test::scratchDir("atomic-owner") + "/zeilen.bas";
    test::writeFile(file, test::Bytes{'a', 'l', 't'});
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_FALSE(writeFileAtomically(file, "10 GPRINT 1;\n"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readText(file), "10 GPRINT 1;\n");
}

TEST(AtomicFile, FailureLeavesNothingBehind) {
    const std::string dir = test::scratchDir("atomic-fail");
    fs::create_directory(dir + "/ordner.bas");
    ASSERT_EQ(::mkfifo((dir + "/rohr.bas").c_str(), 0600), 0);
    fs::create_symlink("fehlt.bas", dir + "/weg.bas");
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/ordner.bas", "Ist ein Verzeichnis"},
        {dir + "/fehlt/x.bas", "Datei oder Verzeichnis nicht gefunden"},
        {dir + "/rohr.bas", "keine gewöhnliche Datei"},
        {dir + "/weg.bas",
         "Datei oder Verzeichnis nicht gefunden"},  // the link is kept, not replaced
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        const auto failure = writeFileAtomically(path, "10 GPRINT 1;\n");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FailureKind::Unwritable);
        EXPECT_EQ(failure->text, why);
        EXPECT_EQ(entries(dir), 3u);
        EXPECT_TRUE(fs::is_empty(dir + "/ordner.bas"));
        EXPECT_TRUE(fs::is_fifo(dir + "/rohr.bas"));
        EXPECT_TRUE(fs::is_symlink(dir + "/weg.bas"));
    }
}

}  // namespace
}  // namespace tamrilo
