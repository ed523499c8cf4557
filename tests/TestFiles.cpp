/*
 * Reads and writes whole files for the tests and hands out scratch folders below one root per
 * process. The root's name holds the process id, so test programs running at the same time do not
 * share folders. A GoogleTest environment removes the root after the last test.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "PcxBuilder.h"

namespace tamrilo::test {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {

std::filesystem::path scratchRoot() {
    const char* base = std::getenv("TMPDIR");
    return std::filesystem::path(base ? base : "/tmp") /
           ("tamrilo-test-" + std::to_string(::getpid()));
}

// Removes this process's scratch folders when the tests are done.
class ScratchCleanup : public ::testing::Environment {
  public:
    void TearDown() override {
        // With an error code passed, a failed removal does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(scratchRoot(), ignored);
    }
};

// Registered during static initialization, hence before the tests run; GoogleTest owns and deletes
// the object.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::string scratchDir(const std::string& name) {
    std::filesystem::path dir = scratchRoot() / name;
    // Asking again for the same name wipes what the earlier caller left there.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace tamrilo::test
