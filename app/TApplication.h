// The application object: reports an exception that escapes an event handler and lets the
// user choose between going on and ending the program.
#pragma once

#include <QApplication>
#include <functional>

#include "app/Dialogs.h"

namespace tamrilo {

inline constexpr int kExitAfterError = 1;

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // What ending the program after an error does; by default it leaves every event loop
    // with kExitAfterError.
    std::function<void(int)> EndProgram;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the report for an exception's text; true when the user chose to end the program,
    // which has then been done through EndProgram.
    bool reportException(const QString& what);

  private:
    Dialogs* dialogs_ = nullptr;
};

}  // namespace tamrilo
