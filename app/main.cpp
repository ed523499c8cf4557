// tamrilo: the window that turns a PCX picture into GPRINT lines for the PC-E500.
#include <QScreen>
#include <exception>
#include <memory>

#include "app/Dialogs.h"
#include "app/TApplication.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    tamrilo::TApplication app(argc, argv);
    tamrilo::QtDialogs dialogs;
    app.setDialogs(&dialogs);

    // Creating the window shows the info message; the window itself comes up after it.
    std::unique_ptr<tamrilo::TForm1> window;
    try {
        window = std::make_unique<tamrilo::TForm1>(dialogs);
    } catch (const std::exception& e) {
        tamrilo::Form1 = nullptr;
        int code = 0;
        app.EndProgram = [&code](int c) { code = c; };
        app.reportException(QString::fromLocal8Bit(e.what()));
        return code;  // going on without a window ends the program normally
    }

    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - window->rect().center());
    }
    window->show();
    return app.exec();
}
