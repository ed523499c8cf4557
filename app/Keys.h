// The window's keys: Ctrl+O loads, F1 shows the info, Ctrl+Q closes, and Ctrl+Z undoes and
// Ctrl+Shift+Z or Ctrl+Y redoes whatever has the focus. Saving (Ctrl+S) and the whole width
// (Ctrl+B) bring their keys with their actions.
#pragma once

namespace tamrilo {

class MainWindow;

void installKeys(MainWindow& window);

}  // namespace tamrilo
