// tamrilo: the window that turns a PCX picture into GPRINT lines for the PC-E500.
#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/Startup.h"
#include "app/TApplication.h"

int main(int argc, char** argv) {
    QStringList files;
    // Before the window system starts: help, version and a wrong call need no display.
    if (const std::optional<int> status = tamrilo::checkCall(argc, argv, files)) {
        return *status;
    }
    tamrilo::TApplication app(argc, argv);
    tamrilo::QtDialogs dialogs;
    return tamrilo::runApplication(app, dialogs, [&files](tamrilo::Dialogs& d) {
        auto window = std::make_unique<tamrilo::TForm1>(d);
        tamrilo::loadLater(*window, files);
        return window;
    });
}
