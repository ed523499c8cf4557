/*
 * Appends lines only at the end, so returned indexes stay valid.
 */
#include "image/Memo.h"

namespace tamrilo {

std::size_t LineMemo::appendLine(const std::string& text) {
    lines_.push_back(text);
    return lines_.size() - 1;
}

}  // namespace tamrilo
