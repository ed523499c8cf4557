/*
 * Carries the program from creating the window to its exit status.
 */
#include "app/Startup.h"

#include <exception>

namespace tamrilo {

int runApplication(TApplication& app, Dialogs& dialogs, const WindowFactory& createWindow) {
    app.setDialogs(&dialogs);
    std::unique_ptr<TForm1> window;
    try {
        window = createWindow(dialogs);
    } catch (const std::exception& e) {
        // A constructor that throws runs no destructor, so Form1 would still point to the dead
        // window.
        Form1 = nullptr;
        int status = 0;
        const auto endProgram = app.EndProgram;
        // No event loop runs yet for exit() to end, so the code is caught here.
        app.EndProgram = [&status](int code) { status = code; };
        app.reportException(QString::fromLocal8Bit(e.what()));
        app.EndProgram = endProgram;
        return status;
    }

    window->show();
    return app.exec();
}

}  // namespace tamrilo
