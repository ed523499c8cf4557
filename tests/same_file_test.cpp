// Whether a path leads to the file a descriptor writes to: by device and inode, through any
// link or /proc name, and only for regular files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "PcxBuilder.h"
#include "output/SameFile.h"

namespace tamrilo {
namespace {

TEST(SameFile, NamesTheDescriptorsRegularFileByAnyPath) {
    const std::string dir = test::scratchDir("same-file");
    const std::string file = dir + "/zeilen.bas";
    const std::string other = dir + "/andere.bas";
    test::writeFile(file, {});
    test::writeFile(other, {});
    std::filesystem::create_symlink("zeilen.bas", dir + "/verweis.bas");
    ASSERT_EQ(::link(file.c_str(), (dir + "/zweiter-name.bas").c_str()), 0);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (const std::string& path : {file, dir + "/verweis.bas", dir + "/zweiter-name.bas", self,
                                    "/dev/fd/" + std::to_string(fd)}) {
        EXPECT_TRUE(namesSameRegularFile(path, fd)) << path;
    }
    for (const std::string& path : {other, dir + "/fehlt.bas", dir, std::string("/dev/null")}) {
        EXPECT_FALSE(namesSameRegularFile(path, fd)) << path;
    }
    ::close(fd);

    // A pipe is the same object through /proc, but writing there replaces nothing.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_FALSE(namesSameRegularFile("/proc/self/fd/" + std::to_string(pipe[1]), pipe[1]));
    ::close(pipe[0]);
    ::close(pipe[1]);
    EXPECT_FALSE(namesSameRegularFile(file, -1));
}

}  // namespace
}  // namespace tamrilo
