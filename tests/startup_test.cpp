/*
 * Checks the way from the command line to the closed main window. runApplication runs inside the
 * test process with FakeDialogs, which records the dialogs and gives the answers, and with a
 * function that makes the window or throws. Both tests that call it share the one application
 * object and take their dialogs away from it before these go out of scope. readCall is checked on
 * argument lists alone, and the last test starts the real program as a child process to see its
 * exit status and output.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>

#include "FakeDialogs.h"
#include "Process.h"
#include "app/CommandLine.h"
#include "app/Startup.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

// The cast is unchecked: a TApplication must already exist as the process's application object
// when a test calls this.
TApplication& app() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

TEST(Startup, InfoFirstThenTheCentredWindowUntilItCloses) {
    FakeDialogs dialogs;
    TForm1* shown = nullptr;
    bool visibleInLoop = false;
    QPoint centre;
    // Queued before the start, the timer fires only once an event loop runs. Visibility and
    // position are noted there, while the window still exists; closing it then lets runApplication
    // return.
    QTimer::singleShot(0, [&] {
        visibleInLoop = shown && shown->isVisible();
        centre = shown ? shown->frameGeometry().center() : QPoint();
        shown->close();
    });
    const int status = runApplication(app(), dialogs, [&](Dialogs& d) {
        auto window = std::make_unique<TForm1>(d);
        // The window's ownership goes to runApplication with the return, so this plain pointer is
        // good only while the window lives.
        shown = window.get();
        return window;
    });
    app().setDialogs(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(visibleInLoop);
    ASSERT_EQ(dialogs.count("information"), 1);
    // The first dialog must have come while its parent window was not yet visible.
    EXPECT_FALSE(dialogs.calls[0].parentVisible);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the rounding of two centres; the end-to-end test checks the exact place on X.
    EXPECT_LE(std::abs(centre.x() - screen.center().x()), 3);
    EXPECT_LE(std::abs(centre.y() - screen.center().y()), 3);
}

TEST(Startup, ErrorWhileCreatingTheWindow) {
    // The return type has to be spelled out, since a body that only throws would be deduced as
    // void.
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
        // After the failed creation the global window pointer must be null, whichever answer was
        // given.
        EXPECT_EQ(Form1, nullptr);
    }
}

// Each row gives the arguments and what must come of them. Qt's options vanish together with their
// values, whether these follow as the next argument or after "=", so "offscreen" and ":3" are not
// taken for files. Help, version and a wrong call return no files, even if some were named.
TEST(Startup, TheCallIsReadWithQtsOwnOptionsPassedOver) {
    const QString here = QDir::currentPath();
    using K = Call::Kind;
    struct Row {
        QStringList arguments;  // after the program's name
        K kind;
        QStringList files;  // relative to the current folder
        const char* inText;
    };
    const Row rows[] = {
        {{}, K::Run, {}, ""},
        {{"a.pcx", "/tmp/b.png"}, K::Run, {"a.pcx", "/tmp/b.png"}, ""},
        {{"--help"}, K::Help, {}, "DATEI"},
        {{"-h", "a.pcx"}, K::Help, {}, "--version"},
        {{"--version"}, K::Version, {}, "tamrilo 0.4ß"},
        {{"-v"}, K::Version, {}, "tamrilo 0.4ß"},
        {{"--gibtsnicht", "a.pcx"}, K::Wrong, {}, "gibtsnicht"},
        {{"-x"}, K::Wrong, {}, "'x'"},
        // --help-all would need the window system to list Qt's options.
        {{"--help-all"}, K::Wrong, {}, "help-all"},
        {{"-platform", "offscreen", "a.pcx"}, K::Run, {"a.pcx"}, ""},
        {{"--platform", "xcb", "-style=Fusion", "-display", ":3", "-reverse", "a.pcx"},
         K::Run,
         {"a.pcx"},
         ""},
        {{"-platform", "offscreen", "--help"}, K::Help, {}, "DATEI"},
        // After "--" nothing is an option, Qt's neither.
        {{"--", "-platform", "-x.pcx"}, K::Run, {"-platform", "-x.pcx"}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        const Call call = readCall(QStringList{QStringLiteral("tamrilo")} + r.arguments);
        EXPECT_EQ(call.kind, r.kind);
        QStringList expected;
        for (const QString& f : r.files) {
            // Expected files are absolute paths. absoluteFilePath leaves "/tmp/b.png" as it is and
            // puts the current folder before "a.pcx".
            expected << QDir(here).absoluteFilePath(f);
        }
        EXPECT_EQ(call.files, expected);
        EXPECT_TRUE(call.text.contains(QString::fromUtf8(r.inText))) << call.text.toStdString();
        // The text comes without a line end; the version printed by the program, checked below,
        // has one.
        EXPECT_FALSE(call.text.endsWith(QLatin1Char('\n')));
    }
}

// The program must answer these calls before it opens a window system, so the child runs with the
// display variables removed. A wrong call ends with status 2 and reports on the error output.
TEST(Startup, HelpVersionAndAWrongCallNeedNoDisplay) {
    struct Row {
        const char* option;
        int status;
        const char* out;
        const char* err;
    };
    const Row rows[] = {
        {"--help", 0, "Aufruf: ", ""},
        {"--version", 0, "tamrilo 0.4ß\n", ""},
        {"--gibtsnicht", 2, "", "tamrilo: Unbekannte Option 'gibtsnicht'."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.option);
        // No display and no platform named: the window system could not start.
        const test::ProcessResult result =
            test::runProcess({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                              "QT_QPA_PLATFORM", TAMRILO_WINDOW, r.option});
        EXPECT_EQ(result.exitCode, r.status) << result.err;
        EXPECT_NE(result.out.find(r.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(r.err), std::string::npos) << result.err;
        if (r.status == 0) {
            // The searches above accept extra text around the match. A successful call must leave
            // the error output empty, so a stray warning fails here.
            EXPECT_EQ(result.err, "");
        }
    }
}

}  // namespace
}  // namespace tamrilo
