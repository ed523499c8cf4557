// The start-up sequence: create the window (which shows the info message), show it centred,
// run until it is closed.
#pragma once

#include <functional>
#include <memory>

#include "app/Dialogs.h"
#include "app/TApplication.h"
#include "app/Unit1.h"

namespace tamrilo {

using WindowFactory = std::function<std::unique_ptr<TForm1>(Dialogs&)>;

// The exit status: 0 when the window was closed, or when the user went on after an error
// while the window was being created (there is no window then, so the program ends);
// kExitAfterError when the user chose to end the program after an error.
int runApplication(TApplication& app, Dialogs& dialogs, const WindowFactory& createWindow);

}  // namespace tamrilo
