// The text area as the core's line list.
#pragma once

#include <QPlainTextEdit>
#include <cstddef>
#include <string>

namespace tamrilo {

// A line ends at a line feed; a line feed at the very end starts no line of its own, so text
// that the user ended with Enter is continued, not left with an empty line in between.
class QtMemo {
  public:
    explicit QtMemo(QPlainTextEdit& edit) : edit_(edit) {}

    std::size_t lineCount() const;
    // Appends a line at the end and returns its index.
    std::size_t appendLine(const std::string& text);
    // Index must be below lineCount().
    std::string line(std::size_t index) const;

  private:
    QPlainTextEdit& edit_;
};

}  // namespace tamrilo
