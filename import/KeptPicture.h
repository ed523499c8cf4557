// A picture decoded once and kept in what every fit and turn can need, so that trying another
// fit or turn in a dialog costs a scaling of the kept points, not a decode.
//
// What is kept: a picture of at most kKeptSide points a side, as the decoder's rows came (the
// scaling of them is exactly that of a fresh decode); a larger one reduced by whole groups of
// points to at most kKeptSide a side, averaged, and its centre kKeptWindow points square as the
// rows came. A fit takes the reduced copy where each of its cells holds at least kKeptPerCell
// of the copy's points along each axis, else the centre where all it shows lies there (the
// point-for-point fit), else a decode of the stored points (a far cut): a fresh load decides
// the same way from the same sizes, so a refit gives exactly the lines a fresh load gives.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "import/Import.h"
#include "import/render/AreaScaler.h"
#include "import/render/FitArea.h"
#include "import/render/Orientation.h"
#include "import/tone/Shade.h"

namespace tamrilo {

inline constexpr std::uint32_t kKeptSide = 1920;  // eight times the screen's width
inline constexpr std::uint32_t kKeptPerCell = 4;
inline constexpr std::uint32_t kKeptWindow = 256;  // the screen's width and a margin

// The decoder's rows, whole or reduced, with what the decode found.
class KeptCopy {
  public:
    // The picture's own size and the points the decoder delivers (a JPEG reduced by `reduction`).
    // The picture's own size and the reduction it is decoded at, before it is refused or
    // started: which fits the copy holds follows from these.
    void noteSize(std::uint32_t width, std::uint32_t height, unsigned reduction);
    void start(std::uint32_t width, std::uint32_t height, std::uint32_t decodedWidth,
               std::uint32_t decodedHeight, unsigned reduction);
    // For a single load whose rows come top to bottom, each once and whole, and whose screen
    // comes from the reduced points placed so: each reduced row goes into the screen as soon
    // as it is complete, in the order a kept copy gives them, and only one row is held. After
    // start(), before the first row; the copy then serves no other fit.
    void streamInto(const struct ScreenPlacement& place, Orientation turn, const Machine& screen);
    // Each stored row comes at most once: a reduced row is averaged as soon as all its rows have
    // come whole, and with `place` (a single load whose screen comes from the reduced points)
    // the screen takes each reduced row as soon as it and all before it are done, in the
    // copy's order, as a refit takes them. After start(), before the first row.
    void rowsComeOnce(const struct ScreenPlacement* place, Orientation turn, const Machine& screen);
    // For a single load whose screen comes from the reduced points: the rows as they came are
    // not logged, as no other fit is asked of the copy. After start().
    void servesOneFit() { oneFit_ = true; }
    // Whether addRow may be called for different reduced rows from different threads at once
    // (each reduced row's rows from one thread, in their order), once prepare() has made the
    // copy: a reduced copy that is neither streamed nor logs rows. The screen then takes the
    // reduced rows in finish().
    bool takesRowsApart() const { return reduced() && stream_ == nullptr && oneFit_; }
    void prepare();
    // The stored rows a reduced row sums.
    std::uint32_t groupRows() const { return groupY_; }
    void addRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0,
                std::uint32_t step);
    // After the last row; `found` holds the format, sizes, warnings or error of the decode.
    void finish(const ScaledPicture& found, Orientation stored);

    bool started() const { return started_; }
    bool finished() const { return finished_; }
    bool reduced() const { return groupX_ > 1 || groupY_ > 1; }
    // Whether it holds the points a fit and turn (the file's own, then the user's) decode to:
    // a JPEG's copy only those of its reduction.
    bool holds(const ImportOptions& options, Orientation chosen) const;
    // Whether the reduced points serve a fit placed so, turned by `turn`.
    bool serves(const struct ScreenPlacement& place, Orientation turn) const;
    // Whether the scaling for a fit, the user's turn and the area, crop and zoom comes from the
    // kept points (else from a decode of the stored ones).
    bool scalesFromKept(Fit fit, Orientation chosen, const Placing& placing) const;
    // The screen's values and area for a fit and the user's turn, from the kept points; a stop
    // request makes it cancelled.
    void scaleInto(ScaledPicture& out, Fit fit, Orientation chosen,
                   const std::atomic<bool>* stop) const;
    // The whole result for options: what the decode found, scaled from the kept points.
    ScaledPicture scaled(const ImportOptions& options, const std::atomic<bool>* stop) const;

  private:
    struct Row {
        std::uint32_t y, x0, step, count;
        std::size_t first;  // in points_
    };
    bool sized_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool oneFit_ = false;
    std::uint32_t width_ = 0, height_ = 0;                // the picture's own size
    std::uint32_t decodedWidth_ = 0, decodedHeight_ = 0;  // points the decoder gave
    unsigned reduction_ = 1;
    Orientation stored_;
    ScaledPicture found_;
    enum class Source { Rows, Reduced, Decode };
    Source sourceFor(Fit fit, Orientation chosen, const Placing& placing = {}) const;
    void logRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0,
                std::uint32_t step);
    // Adds stored points x to end of a row, one after another, into the row's group sums.
    void addRun(Shade* row, std::uint32_t x, std::uint32_t end, const Shade* point) const;
    // Reduced row gy's sums to the groups' averages.
    void average(std::uint32_t gy, Shade* row) const;
    // Streamed: the reduced rows before gy into the screen.
    void streamUpTo(std::uint32_t gy);
    // A whole stored row of reduced row gy has come.
    void cameWhole(std::uint32_t gy, Shade* row);
    // The done reduced rows from doneRow_ on into screen_.
    void scaleDone();

    // The rows as they came: all of them, or for a reduced copy those in the window, cut to it.
    std::vector<Row> rows_;
    std::vector<Shade> points_;
    std::uint32_t windowLeft_ = 0, windowTop_ = 0, windowRight_ = 0, windowBottom_ = 0;
    // Reduced: keptWidth_ × keptHeight_ groups, summed as (value - 255) until finish().
    std::uint32_t groupX_ = 1, groupY_ = 1;
    std::uint32_t keptWidth_ = 0, keptHeight_ = 0;
    std::vector<Shade> kept_;
    // Streamed: the screen's scaler, and the reduced row kept_ holds.
    std::unique_ptr<AreaScaler> stream_;
    std::uint32_t streamRow_ = 0;
    // Rows that come once: the whole stored rows come for each reduced row (kDone once it is
    // averaged), and the single load's screen with the first reduced row it has not taken.
    static constexpr std::uint32_t kDone = ~std::uint32_t{0};
    std::vector<std::uint32_t> whole_;
    std::unique_ptr<AreaScaler> screen_;
    std::uint32_t doneRow_ = 0;
    bool scaleEarly_ = false;
};

// Places a picture of this size (as stored, and as seen after `turn`) on the screen for a fit.
struct ScreenPlacement {
    Placement columns;
    Placement rows;
    ScreenArea area;
    int fittedWidth = kPcE500.width;  // the columns it was fitted into
    Crop part = {};                   // the crop as applied
    bool outside = false;             // the crop asked for lies outside the picture
};
ScreenPlacement placeOnScreen(std::uint32_t width, std::uint32_t height, Fit fit, Orientation turn,
                              const Placing& placing = {});
// The same counted in the points a decoder delivers (a crop's points), for a scaler of those.
ScreenPlacement inDecoded(ScreenPlacement place, std::uint32_t width, std::uint32_t height,
                          std::uint32_t decodedWidth, std::uint32_t decodedHeight,
                          Orientation turn);

// A file (or a browser's points) with the copies decoded from it so far: one, or for a JPEG one
// for each reduction its fits decode at. Safe to use from one thread at a time.
class KeptPicture {
  public:
    explicit KeptPicture(std::shared_ptr<const std::vector<std::uint8_t>> file);
    KeptPicture(std::shared_ptr<const std::vector<std::uint8_t>> rgba, std::uint32_t width,
                std::uint32_t height, std::string format);

    // Scaled for options: from a kept copy, decoding the file first where none serves. A
    // cancelled decode keeps nothing.
    ScaledPicture scaled(const ImportOptions& options, const std::atomic<bool>* stop = nullptr);
    // Drops the decoded copies; the next scaling decodes the file again.
    void release();
    // The file's bytes (or the browser's points).
    const std::shared_ptr<const std::vector<std::uint8_t>>& bytes() const { return bytes_; }

  private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    std::uint32_t width_ = 0, height_ = 0;
    std::string rgbaFormat_;  // empty for a file
    std::vector<std::unique_ptr<KeptCopy>> copies_;
    std::mutex mutex_;
};

}  // namespace tamrilo
