// One history for what is typed and what is loaded: a load's text goes into the text area's
// undo stack as one step, together with an item that takes the window's picture, the lines
// that copy and save hand out, and the form, back and forth with the text. Typed edits keep
// undoing as the text area does; a step whose redo is dropped (something new was typed
// after undoing it) is dropped with it. Undoing or redoing a load leaves the text scrolled
// where it was and the cursor where that load's text begins.
#pragma once

#include <optional>

#include "load/Load.h"

class QPlainTextEdit;

namespace tamrilo {

class MainWindow;

// Adds to the step being built in `text`'s document (between beginEditBlock and
// endEditBlock) the window's change from the load `before` to the load `after` (none: before
// the first load): undoing the step brings `before` back, redoing it `after`. `start` is the
// position in the text where the load's text begins.
void recordLoadStep(QPlainTextEdit& text, MainWindow& window, std::optional<LoadResult> before,
                    std::optional<LoadResult> after, int start);

}  // namespace tamrilo
