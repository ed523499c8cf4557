// What a fuzz target does when an invariant fails: say which, and abort so that the fuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tamrilo::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "Bedingung verletzt: %s\n", what);
    std::abort();
}

}  // namespace tamrilo::fuzz

#define CHECK(cond)                       \
    do {                                  \
        if (!(cond)) {                    \
            ::tamrilo::fuzz::fail(#cond); \
        }                                 \
    } while (0)
