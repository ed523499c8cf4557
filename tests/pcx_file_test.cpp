/*
 * Checks how picture files and open descriptors are read into memory before decoding. A successful
 * read holds at most kMaxPcxBytes, however long the source is; a failed one holds no bytes and a
 * German reason in failure. The tests therefore assert ok() first, because failure may be
 * dereferenced only after a failed read. They create real files, a named pipe and an anonymous
 * pipe to get genuine system errors.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "PcxBuilder.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"

namespace tamrilo {
namespace {
using test::operator+;

TEST(PictureFile, ReadsAtMostWhatTheDecoderUses) {
    const std::string dir = test::scratchDir("file-limit");
    const std::string small = dir + "/small.pcx";
    test::writeFile(small, test::pcxHeader() + test::Bytes(10, 0x00));
    FileBytes r = readPictureFile(small);
    ASSERT_TRUE(r.ok()) << r.failure->text;
    // The 128 bytes of the header and 10 of picture data, so a file below the limit arrives whole.
    EXPECT_EQ(r.bytes.size(), 138u);

    // A sparse file of 10 GB costs what a small one does.
    const std::string huge = dir + "/huge.pcx";
    test::writeFile(huge, test::pcxHeader());
    std::filesystem::resize_file(huge, 10ull << 30);
    r = readPictureFile(huge);
    ASSERT_TRUE(r.ok()) << r.failure->text;
    EXPECT_EQ(r.bytes.size(), kMaxPcxBytes);
    std::filesystem::remove(huge);
}

TEST(PictureFile, RefusesWhatCannotBeReadWithTheReason) {
    const std::string dir = test::scratchDir("file-errors");
    const std::string fifo = dir + "/pipe.pcx";
    // mkfifo fails if the path already exists, so the scratch directory must not hold a pipe of
    // that name.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir + "/missing.pcx", "Datei oder Verzeichnis nicht gefunden"},
        {dir, "Ist ein Verzeichnis"},
        {fifo, "keine gewöhnliche Datei"},  // must not block waiting for a writer
        {"/dev/null", "keine gewöhnliche Datei"},
        {"", "Datei oder Verzeichnis nicht gefunden"},
        {dir + "/missing.pcx/x", "Datei oder Verzeichnis nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileBytes r = readPictureFile(c.path);
        EXPECT_FALSE(r.ok());
        // Stops here on an unexpected success, since the next line dereferences failure.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure->text, c.reason);
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(PictureFile, NoPermissionGivesTheSystemReason) {
    // Permission bits don't keep root from reading, so the expected failure could not occur.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const std::string path = test::scratchDir("file-perm") + "/secret.pcx";
    test::writeFile(path, test::pcxHeader());
    ::chmod(path.c_str(), 0);
    const FileBytes r = readPictureFile(path);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->text, "Keine Berechtigung");
}

TEST(PictureFile, StreamReadsUpToTheLimitAndReportsABadDescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const test::Bytes data(3000, 0xC1);
    // Nobody reads yet, so the data must fit into the pipe's buffer or this call would block. 3000
    // bytes do, and they still exceed the limit of 2048.
    ASSERT_EQ(::write(fds[1], data.data(), data.size()), 3000);
    ::close(fds[1]);
    const FileBytes r = readPictureStream(fds[0]);
    ::close(fds[0]);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes.size(), kMaxPcxBytes);

    // A descriptor of -1 is never open, so the read fails with the system's error for a bad
    // descriptor.
    const FileBytes closed = readPictureStream(-1);
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.failure->text, "Ungültiger Dateideskriptor");
}

}  // namespace
}  // namespace tamrilo
