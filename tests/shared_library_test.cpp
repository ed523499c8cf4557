// A library loaded at run time: what a decoder is told when the library or one of its
// functions is missing, and that binding stops at the first gap, so a half-bound table is
// never taken for a usable one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "import/decode/ImageLibraries.h"

namespace tamrilo {
namespace {

using Length = std::size_t (*)(const char*);

// Laid out as the decoders lay out theirs: the error is read after every function is bound.
struct CApi {
    SharedLibrary lib{"libc.so.6", "C-Bibliothek", "libc6"};
    Length length = lib.function("strlen");
    Length missing = lib.function("tamrilo_keine_funktion");
    Length after = lib.function("strnlen");
    std::string error = lib.error();
};

TEST(SharedLibrary, BindsUntilTheFirstMissingFunctionAndNamesIt) {
    const CApi a{};
    ASSERT_NE(a.length, nullptr);
    EXPECT_EQ(a.length("abc"), 3u);
    EXPECT_EQ(a.missing, nullptr);
    EXPECT_EQ(a.after, nullptr);  // there, but not bound after the gap
    EXPECT_EQ(a.error, "Funktion tamrilo_keine_funktion fehlt in libc.so.6");
}

TEST(SharedLibrary, AMissingLibraryNamesItsPackageAndBindsNothing) {
    SharedLibrary lib("libtamrilo-fehlt.so.9", "Testbibliothek", "tamrilo-fehlt9");
    const Length length = lib.function("strlen");
    EXPECT_EQ(length, nullptr);
    EXPECT_EQ(lib.error().rfind("Testbibliothek ist nicht installiert (Paket tamrilo-fehlt9): ", 0),
              0u)
        << lib.error();
    EXPECT_NE(lib.error().find("libtamrilo-fehlt.so.9"), std::string::npos) << lib.error();
}

}  // namespace
}  // namespace tamrilo
