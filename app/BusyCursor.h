// The cursor shows that the program is busy for as long as this lives: while a file is read or
// a picture decoded off the UI thread. The window keeps answering meanwhile, so the cursor is
// the arrow with the busy sign, not the plain watch.
#pragma once

#include <QApplication>

namespace tamrilo {

class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace tamrilo
