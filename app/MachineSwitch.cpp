/*
 * Keeps the choice of machine in the ticks of an exclusive menu group and nowhere else: machine()
 * reads them, setMachine() writes them. A click turns the tick first and then reaches choose(),
 * which loads the last picture's file again, or puts the tick back and reports why it could not.
 * Entries are matched to kMachines by index, so both must keep the same order.
 */
#include "app/MachineSwitch.h"

#include <QActionGroup>
#include <QCoreApplication>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "load/Load.h"

namespace tamrilo {

MachineSwitch::MachineSwitch(MainWindow& window, QWidget& preview, Dialogs& dialogs)
    : QObject(&window.widget()),
      window_(window),
      dialogs_(dialogs),
      menu_(
          new QMenu(QCoreApplication::translate("MachineSwitch", "Zielgerät"), &window.widget())) {
    menu_->menuAction()->setObjectName(QStringLiteral("Zielgeraet"));
    auto* group = new QActionGroup(menu_);
    for (const Machine* m : kMachines) {
        QAction* entry = menu_->addAction(QString::fromUtf8(m->name.data(), m->name.size()));
        entry->setObjectName(QString::fromUtf8(m->word.data(), m->word.size()));
        entry->setCheckable(true);
        entry->setChecked(m->id == kPcE500.id);
        group->addAction(entry);
        entries_.append(entry);
        const MachineId id = m->id;
        // The user's choice only: undo and redo set the tick without it.
        connect(entry, &QAction::triggered, this, [this, id] { choose(id); });
    }
    preview.addAction(menu_->menuAction());
    preview.setContextMenuPolicy(Qt::ActionsContextMenu);
}

MachineId MachineSwitch::machine() const {
    for (int n = 0; n < entries_.size(); ++n) {
        if (entries_[n]->isChecked()) {
            return kMachines[n]->id;
        }
    }
    return kPcE500.id;
}

void MachineSwitch::setMachine(MachineId machine) {
    for (int n = 0; n < entries_.size(); ++n) {
        entries_[n]->setChecked(kMachines[n]->id == machine);
    }
}

void MachineSwitch::choose(MachineId machine) {
    // Refers to the window's own value, which showLoad() replaces; nothing reads it after that
    // call.
    const std::optional<LoadResult>& last = window_.lastLoad();
    if (!last) {
        window_.restoreLoad(std::nullopt);
        return;
    }
    // Clicking the entry already ticked triggers it too; this keeps that from adding an undo step.
    if (last->picture.machine == machine) {
        return;
    }
    // Another screen needs the picture itself again, not only its lines.
    const std::string path = window_.currentFile();
    const LoadFile file = readLoadFile(path);
    // The reason reported below: the read's failure, or the load's once reading has worked.
    std::optional<Failure> failure = file.failure;
    if (file.ok()) {
        // Starts from an empty store that carries only the file name, not from the window's
        // current one.
        ImageStore fresh;
        fresh.FileName = path;
        LoadResult again =
            loadBytes(file.bytes, window_.importChoices(), fresh, window_.outputForm());
        if (again.ok()) {
            window_.showLoad(again);
            return;
        }
        failure = again.failure;
    }
    // The old picture is still shown, so the tick the click moved goes back to its machine.
    setMachine(last->picture.machine);
    dialogs_.error(&window_.widget(), QCoreApplication::translate("MachineSwitch", "Zielgerät"),
                   QCoreApplication::translate("MachineSwitch",
                                               "Die Grafik „%1“ kann nicht neu geladen werden:\n%2")
                       .arg(QString::fromStdString(path), QString::fromStdString(failure->text)));
}

}  // namespace tamrilo
