// tamrilo: the window that turns a PCX picture into GPRINT lines for the PC-E500.
#include "app/Dialogs.h"
#include "app/Startup.h"
#include "app/TApplication.h"

int main(int argc, char** argv) {
    tamrilo::TApplication app(argc, argv);
    tamrilo::QtDialogs dialogs;
    return tamrilo::runApplication(
        app, dialogs, [](tamrilo::Dialogs& d) { return std::make_unique<tamrilo::TForm1>(d); });
}
