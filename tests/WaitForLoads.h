// Loads are read and decoded off the UI thread: a test waits for the window's loads to end,
// the event loop running meanwhile, as it runs for the user.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "app/LoadQueue.h"
#include "app/Unit1.h"

namespace tamrilo::test {

// True when every load asked for has ended within a generous time; loads asked for from the
// event loop (the command line's, drops) are asked for first.
inline bool waitForLoads(const TForm1& form) {
    QCoreApplication::processEvents();
    return QTest::qWaitFor([&form] { return !form.Loads->busy(); }, 60000);
}

}  // namespace tamrilo::test
