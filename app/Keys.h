// The window's keys: Ctrl+O loads, Ctrl+S saves, F1 shows the info, Ctrl+Q closes.
#pragma once

class QAction;

namespace tamrilo {

class TForm1;

// `save` gets Ctrl+S and is shown with it in the menus it is in.
void installKeys(TForm1& form, QAction& save);

}  // namespace tamrilo
