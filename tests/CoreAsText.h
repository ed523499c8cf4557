// The core's results as a window's text area collects them, and a picture file scaled as the
// window's dialog scales it, for the tests, the fuzz targets and the benchmarks. The window
// itself appends what the load service returns; these put the same steps side by side.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "E500Sizes.h"
#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "import/Import.h"

namespace tamrilo {

// Lines that loads append to and never clear.
class LineMemo {
  public:
    std::size_t lineCount() const { return lines_.size(); }
    // Appends a line at the end and returns its index.
    std::size_t appendLine(const std::string& text) {
        lines_.push_back(text);
        return lines_.size() - 1;
    }
    std::string line(std::size_t index) const { return lines_.at(index); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

// decodePcx, and the report line appended to `memo` as the window's text area shows it.
inline PcxReport decodePcx(std::span<const std::uint8_t> data, ImageStore& store, LineMemo& memo) {
    PcxReport report = decodePcx(data, store);
    if (const auto line = report.reportLine()) {
        memo.appendLine(*line);
    }
    return report;
}

// The sixteen lines (or the forty) appended to the end of memo.
inline void GPrint(const ImageStore& store, LineMemo& memo, bool fullWidth = false) {
    for (const std::string& line : gprintLines(store, fullWidth)) {
        memo.appendLine(line);
    }
}

inline std::vector<std::string> gprintLinesFullWidth(const ImageStore& store) {
    return gprintLines(store, true);
}

// The file read whole, up to the import's limit, and scaled with `options`.
inline ScaledPicture scalePictureFile(const std::string& path, const ImportOptions& options) {
    const FileBytes file = readPictureFile(
        path, [](std::span<const std::uint8_t>) { return true; }, kMaxImportBytes);
    if (!file.ok()) {
        ScaledPicture picture = scalePictureBytes({}, options);
        picture.error = "Datei kann nicht gelesen werden: " + file.failure->text;
        return picture;
    }
    return scalePictureBytes(file.bytes, options);
}

// A Fit alone means the whole screen.
inline ScaledPicture scalePictureFile(const std::string& path, Fit fit) {
    ImportOptions options;
    options.fit = fit;
    options.areaWidth = kWidth;
    return scalePictureFile(path, options);
}

}  // namespace tamrilo
