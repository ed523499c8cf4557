// Qt tests run inside the program's own application object, on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/TApplication.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C", 1);  // the expected messages are the untranslated ones
    tamrilo::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
