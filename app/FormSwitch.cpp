#include "app/FormSwitch.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <string>

#include "app/MainWindow.h"
#include "load/Load.h"

namespace tamrilo {

FormSwitch::FormSwitch(MainWindow& window, QWidget& preview, const FormChoice& choice,
                       const QString& name)
    : QObject(&window.widget()),
      action_(
          new QAction(QCoreApplication::translate("FormSwitch", std::string(choice.label).c_str()),
                      &window.widget())) {
    action_->setObjectName(name);
    action_->setCheckable(true);
    action_->setChecked(false);
    if (!choice.key.empty()) {
        action_->setShortcut(QKeySequence(QString::fromLatin1(choice.key.data(), choice.key.size()),
                                          QKeySequence::PortableText));
        action_->setShortcutContext(Qt::WindowShortcut);
    }
    window.widget().addAction(action_);
    preview.addAction(action_);
    // The user's choice only: undo and redo set the tick without it.
    connect(action_, &QAction::triggered, this, [&window] {
        if (const std::optional<LoadResult>& last = window.lastLoad()) {
            // The user sees the change, and copying gives the new lines.
            LoadResult again = inForm(*last, window.outputForm());
            again.warnings.clear();  // told once, when it was loaded
            window.showLoad(again);
        }
    });
}

}  // namespace tamrilo
