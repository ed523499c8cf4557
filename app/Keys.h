// The window's keys: Ctrl+O loads, F1 shows the info, Ctrl+Q closes. Saving (Ctrl+S) and all
// 240 columns (Ctrl+B) bring their keys with their actions.
#pragma once

namespace tamrilo {

class TForm1;

void installKeys(TForm1& form);

}  // namespace tamrilo
