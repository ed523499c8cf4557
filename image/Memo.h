// The output text: a list of lines that loads append to and never clear.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tamrilo {

class Memo {
  public:
    virtual ~Memo() = default;
    virtual std::size_t lineCount() const = 0;
    // Appends a line at the end and returns its index.
    virtual std::size_t appendLine(const std::string& text) = 0;
    // Index must be below lineCount().
    virtual std::string line(std::size_t index) const = 0;
};

// A memo held in memory, for the converter and the tests.
class LineMemo : public Memo {
  public:
    std::size_t lineCount() const override { return lines_.size(); }
    std::size_t appendLine(const std::string& text) override;
    std::string line(std::size_t index) const override { return lines_.at(index); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

}  // namespace tamrilo
