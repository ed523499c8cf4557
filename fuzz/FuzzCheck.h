// What a fuzz target does when an invariant fails: say which, and abort so that the fuzzer
// keeps the input; and the checks that more than one target makes.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "image/ImageStore.h"
#include "tests/E500Sizes.h"

// The checks need no coverage feedback of their own; leaving them out keeps the fuzzer fast.
#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_COVERAGE
#endif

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

namespace tamrilo::fuzz {

// Every point is dark exactly where its bit in B is clear.
NO_COVERAGE inline void checkPointsAgreeWithB(const ImageStore& store) {
    const Machine& m = store.screen();
    for (int x = 0; x < m.width; ++x) {
        for (int y = 0; y < m.height; ++y) {
            const bool bit = (store.B[m.bytesPerRow() * y + x / 8] >> (7 - x % 8)) & 1;
            CHECK(store.DPunkt[x][y] == !bit);
        }
    }
}

}  // namespace tamrilo::fuzz
