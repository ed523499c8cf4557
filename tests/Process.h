// Runs a program for a test and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace tamrilo::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
};

enum class Stdin { Null, Closed, File };

// stdinFile is used when stdinMode is Stdin::File. stdoutTarget empty captures standard
// output; "closed" closes it; anything else is a path it is opened on (such as /dev/full).
ProcessResult runProcess(const std::vector<std::string>& argv, Stdin stdinMode = Stdin::Null,
                         const std::string& stdinFile = {}, const std::string& stdoutTarget = {});

}  // namespace tamrilo::test
