// "Zielgerät" in the context menus of the text area and the preview: the PC-E500 at every
// start, or the PC-G850V. Choosing the other after a load loads the picture again for that
// screen, with the import's choices of the run, as one step for undo; before any load it only
// changes the setting and the empty preview.
#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QWidget>

#include "machine/Machine.h"

namespace tamrilo {

class Dialogs;
class MainWindow;

class MachineSwitch : public QObject {
  public:
    MachineSwitch(MainWindow& window, QWidget& preview, Dialogs& dialogs);

    // The submenu's entry, for the text area's menu.
    QAction* action() const { return menu_->menuAction(); }
    MachineId machine() const;
    // Sets the tick as undo and redo bring a load back; the picture is not loaded again.
    void setMachine(MachineId machine);

  private:
    void choose(MachineId machine);

    MainWindow& window_;
    Dialogs& dialogs_;
    QMenu* menu_;
    QList<QAction*> entries_;  // in the order of kMachines
};

}  // namespace tamrilo
