// The forms in which loads write their lines, each a checkable entry in the context menus of
// the text area and the preview: the whole width (with a key), the whole program, hexadecimal
// strings. Each is off at every start and kept for the run only. Turning one on or off after
// a load shows the picture loaded last again in the new form, as one step for undo; before
// any load it only changes the setting.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QWidget>

namespace tamrilo {

class MainWindow;

class FormSwitch : public QObject {
  public:
    // Puts the entry into the preview's context menu (the text area's menu takes it from
    // action()); a key, if one is given, works anywhere in the window.
    FormSwitch(MainWindow& window, QWidget& preview, const QString& text, const QString& name,
               const QKeySequence& key = {});

    QAction* action() const { return action_; }
    bool isOn() const { return action_->isChecked(); }
    // Sets the tick as undo and redo bring a form back; the picture is not shown again.
    void setOn(bool on) { action_->setChecked(on); }

  private:
    QAction* action_;
};

// "Alle … Spalten umwandeln", for the whole width of the PC-E500.
class FullWidth : public FormSwitch {
  public:
    // B as in "Breite"; no standard key of Qt's text area and no other key of the window.
    static QKeySequence key() { return QKeySequence(Qt::CTRL | Qt::Key_B); }

    FullWidth(MainWindow& window, QWidget& preview);
};

// "Als Programm (CLS, auf Taste warten)" and "Als Hex-Zeichenketten".
FormSwitch* makeProgramSwitch(MainWindow& window, QWidget& preview);
FormSwitch* makeHexSwitch(MainWindow& window, QWidget& preview);

}  // namespace tamrilo
