// What the window's additions hear from it.
#pragma once

#include <QObject>

namespace tamrilo {

class WindowEvents : public QObject {
    Q_OBJECT

  signals:
    // What copying, saving and sending hand out with nothing marked may have changed: a load,
    // an undo or redo of one, a switch of the form, lines shown as the picture.
    void outgoingChanged();
};

}  // namespace tamrilo
