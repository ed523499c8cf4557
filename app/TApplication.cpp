/*
 * Events pass through notify(), which catches what a handler throws and hands its text to
 * reportException(); that asks the user through the dialogs given to setDialogs() and ends the
 * program through the replaceable EndProgram.
 */
#include "app/TApplication.h"

#include <exception>

#include "app/Translation.h"

namespace tamrilo {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    EndProgram = [](int code) { QCoreApplication::exit(code); };
    loadGermanQtTexts(*this);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportException(QStringLiteral("Unknown exception"));
    }
    // The event counts as not handled; the loop goes on unless EndProgram has ended it.
    return false;
}

bool TApplication::reportException(const QString& what) {
    // Before setDialogs() nobody can be asked, so an error ends the program at once.
    if (dialogs_ == nullptr) {
        EndProgram(kExitAfterError);
        return true;
    }
    if (!dialogs_->askTerminate(QStringLiteral("Critical Error"),
                                what + QStringLiteral("\n\nTerminate program ?"))) {
        return false;
    }
    dialogs_->finalReport(QStringLiteral("Exception occured"),
                          what + QStringLiteral("\n\nProgram is terminated."));
    // A program ended by an error must not report success.
    EndProgram(kExitAfterError);
    return true;
}

}  // namespace tamrilo
