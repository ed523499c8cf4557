// Qt tests run inside the program's own application object, on the offscreen platform.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>

#include "FakeDialogs.h"
#include "app/TApplication.h"

namespace tamrilo::test {

void FakeDialogs::record(const char* kind, QWidget* parent, const QString& title,
                         const QString& text) {
    QWidget* window = parent ? parent->window() : nullptr;
    calls.push_back({QString::fromLatin1(kind), title, text, window && window->isVisible()});
}

}  // namespace tamrilo::test

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C", 1);  // the expected messages are the untranslated ones
    tamrilo::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
