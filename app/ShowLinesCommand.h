// "Zeilen als Bild zeigen": the marked lines, or with nothing marked the lines after the last
// report line, run on the screen model and shown as the window's picture, so that lines
// edited by hand can be seen before they are sent. A line the model refuses is named with
// its number in the text area and the reason; nothing changes then.
#pragma once

#include <QKeySequence>
#include <QObject>

class QAction;

namespace tamrilo {

class Dialogs;
class MainWindow;

class ShowLinesCommand : public QObject {
  public:
    // G as in "Grafik"; none of the keys Qt's text area acts on.
    static QKeySequence key() { return QKeySequence(Qt::CTRL | Qt::Key_G); }

    ShowLinesCommand(MainWindow& window, Dialogs& dialogs);

    QAction* action() const { return action_; }

    void run();

  private:
    MainWindow& window_;
    Dialogs& dialogs_;
    QAction* action_;
};

}  // namespace tamrilo
