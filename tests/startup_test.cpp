#include <gtest/gtest.h>

#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>

#include "FakeDialogs.h"
#include "app/Startup.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

TApplication& app() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

TEST(Startup, InfoFirstThenTheCentredWindowUntilItCloses) {
    FakeDialogs dialogs;
    TForm1* shown = nullptr;
    bool visibleInLoop = false;
    QPoint centre;
    QTimer::singleShot(0, [&] {
        visibleInLoop = shown && shown->isVisible();
        centre = shown ? shown->frameGeometry().center() : QPoint();
        shown->close();
    });
    const int status = runApplication(app(), dialogs, [&](Dialogs& d) {
        auto window = std::make_unique<TForm1>(d);
        shown = window.get();
        return window;
    });
    app().setDialogs(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(visibleInLoop);
    ASSERT_EQ(dialogs.count("information"), 1);
    EXPECT_FALSE(dialogs.calls[0].parentVisible);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the rounding of two centres; the end-to-end test checks the exact place on X.
    EXPECT_LE(std::abs(centre.x() - screen.center().x()), 3);
    EXPECT_LE(std::abs(centre.y() - screen.center().y()), 3);
}

TEST(Startup, ErrorWhileCreatingTheWindow) {
    const auto failing = [](Dialogs&) -> std::unique_ptr<TForm1> {
        throw std::runtime_error("Fenster kaputt");
    };
    for (const bool terminate : {false, true}) {
        SCOPED_TRACE(terminate ? "Yes" : "No");
        FakeDialogs dialogs;
        dialogs.terminate = terminate;
        const int status = runApplication(app(), dialogs, failing);
        app().setDialogs(nullptr);
        ASSERT_EQ(dialogs.count("askTerminate"), 1);
        EXPECT_TRUE(dialogs.calls[0].text.startsWith(QStringLiteral("Fenster kaputt")));
        // Going on without a window ends the program normally; ending it is a failure.
        EXPECT_EQ(status, terminate ? 1 : 0);
        EXPECT_EQ(dialogs.count("finalReport"), terminate ? 1 : 0);
        EXPECT_EQ(Form1, nullptr);
    }
}

}  // namespace
}  // namespace tamrilo
