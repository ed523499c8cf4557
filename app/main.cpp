// tamrilo: the window that turns a PCX picture into GPRINT lines for the PC-E500.
#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/Startup.h"
#include "app/TApplication.h"

int main(int argc, char** argv) {
    tamrilo::TApplication app(argc, argv);
    const QStringList files = tamrilo::commandLineFiles(QCoreApplication::arguments());
    tamrilo::QtDialogs dialogs;
    return tamrilo::runApplication(app, dialogs, [&files](tamrilo::Dialogs& d) {
        auto window = std::make_unique<tamrilo::TForm1>(d);
        tamrilo::loadLater(*window, files);
        return window;
    });
}
