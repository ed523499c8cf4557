// The window's choice to convert all 240 columns instead of columns 0 to 96: a checkable entry
// in the context menus of the text area and the preview, with a key. Off at every start and
// kept for the run only.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QWidget>

namespace tamrilo {

class FullWidth : public QObject {
    Q_OBJECT

  public:
    // B as in "Breite"; no standard key of Qt's text area and no other key of the window.
    static QKeySequence key() { return QKeySequence(Qt::CTRL | Qt::Key_B); }

    // Puts the entry into the preview's context menu (the text area's menu takes it from
    // action()); the key works anywhere in the window.
    FullWidth(QWidget& window, QWidget& preview);

    QAction* action() const { return action_; }
    bool isOn() const { return action_->isChecked(); }

  private:
    QAction* action_;
};

}  // namespace tamrilo
