// The forms in which loads write their lines, each a checkable entry in the context menus of
// the text area and the preview: the whole width (with a key), the whole program, hexadecimal
// strings. Each is off at every start and kept for the run only. Turning one on or off after
// a load shows the picture loaded last again in the new form, as one step for undo; before
// any load it only changes the setting.
#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QWidget>

#include "codegen/OutputForm.h"

namespace tamrilo {

class MainWindow;

class FormSwitch : public QObject {
  public:
    // Puts the entry of `choice`, with its label and key, into the preview's context menu (the
    // text area's menu takes it from action()); its key works anywhere in the window.
    FormSwitch(MainWindow& window, QWidget& preview, const FormChoice& choice, const QString& name);

    QAction* action() const { return action_; }
    bool isOn() const { return action_->isChecked(); }
    // Sets the tick as undo and redo bring a form back; the picture is not shown again.
    void setOn(bool on) { action_->setChecked(on); }

  private:
    QAction* action_;
};

}  // namespace tamrilo
