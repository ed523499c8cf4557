// Keeps a fixed-size button's caption whole: with a large desktop font the button's font is
// made just small enough for its caption to fit.
#pragma once

class QPushButton;

namespace tamrilo {

// Fits the caption now and again whenever the button's font or style changes.
void keepCaptionWhole(QPushButton& button);

// True when the caption fits the button at its present font.
bool captionFits(const QPushButton& button);

}  // namespace tamrilo
