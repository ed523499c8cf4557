// Runs the fuzz target over files and folders given on the command line, as an ordinary
// test: the seed corpus and every reproducer ever found.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (int n = 1; n < argc; ++n) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[n])) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[n])) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else {
            files.emplace_back(argv[n]);
        }
        for (const fs::path& file : files) {
            // A path that is not there must not pass as one empty input.
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            if (!in.is_open() || in.bad()) {
                std::fprintf(stderr, "%s: Datei kann nicht gelesen werden: %s\n",
                             file.string().c_str(), std::strerror(errno));
                return 1;
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++count;
        }
    }
    std::printf("%zu Eingaben ohne Befund\n", count);
    return count > 0 ? 0 : 1;
}
