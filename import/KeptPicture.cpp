/*
 * Sums a decoder's rows into groups of points, logs the rows themselves (only the centre's when
 * the picture is reduced), and scales from either to the screen for a fit and turn. A copy has a
 * fixed order: start() picks groups and window, streamInto() or rowsComeOnce() may add a scaler,
 * addRow() sums and logs, and finish() averages what is still a sum. kept_ holds sums first and
 * averages later, so a reduced row must be averaged exactly once. KeptPicture works under its
 * mutex, asks a finished copy whether its points serve the fit, and decodes again where they
 * don't.
 */
#include "import/KeptPicture.h"

#include <algorithm>

#include "import/decode/Decoder.h"

namespace tamrilo {

namespace {

// The sum is taken in 64 bits, as a + b - 1 could pass the 32-bit range; b must not be 0. For
// example 4000 over 1920 gives 3.
std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>((std::uint64_t{a} + b - 1) / b);
}

// Leaves a blank light screen, so no half-scaled values reach the caller along with the cancelled
// mark.
void cancel(ScaledPicture& picture) {
    picture.cancelled = true;
    picture.error = "Abgebrochen.";
    picture.warnings.clear();
    picture.grey.fill(255.0f);
    picture.light.fill(255.0f);
}

// A null pointer means that the caller can't stop the work. Relaxed order is enough, as no other
// data is read on the strength of the flag.
bool stopRequested(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

}  // namespace

ScreenPlacement placeOnScreen(std::uint32_t width, std::uint32_t height, Fit fit, Orientation turn,
                              const Placing& placing) {
    // The fit works on the picture as seen, so a transposing turn swaps the stored sides first.
    const std::uint32_t seenWidth = turn.transpose ? height : width;
    const std::uint32_t seenHeight = turn.transpose ? width : height;
    const Fitting fitting = fitPlaced(seenWidth, seenHeight, fit, placing);
    ScreenPlacement place;
    place.columns = fitting.columns;
    place.rows = fitting.rows;
    place.fittedWidth = fitting.areaWidth;
    place.part = fitting.part;
    place.outside = fitting.outside;
    // Cuts a placement to the part on the screen: offset -10 and size 300 on 240 cells give first
    // 0 and count 240. One wholly off the screen gets count 0, not a negative one.
    const auto cells = [](Placement p, int screen, int& first, int& count) {
        const std::int64_t begin = std::max<std::int64_t>(p.offset, 0);
        const std::int64_t end = std::min<std::int64_t>(p.offset + p.size, screen);
        first = static_cast<int>(begin);
        count = static_cast<int>(std::max<std::int64_t>(end - begin, 0));
    };
    // Columns are cut to the width the picture was fitted into, which the fit decides, but rows to
    // the machine's full height.
    cells(place.columns, fitting.areaWidth, place.area.left, place.area.width);
    cells(place.rows, machineOf(placing.machine).height, place.area.top, place.area.height);
    return place;
}

ScreenPlacement inDecoded(ScreenPlacement place, std::uint32_t width, std::uint32_t height,
                          std::uint32_t decodedWidth, std::uint32_t decodedHeight,
                          Orientation turn) {
    // Columns on the screen run along the stored height when the turn transposes, so both sizes
    // swap together. Only columns and rows change here; area, part and fittedWidth keep what
    // placeOnScreen() found.
    cropInDecoded(place.columns, turn.transpose ? height : width,
                  turn.transpose ? decodedHeight : decodedWidth);
    cropInDecoded(place.rows, turn.transpose ? width : height,
                  turn.transpose ? decodedWidth : decodedHeight);
    return place;
}

// Kept apart from start() so that holds() can compare reductions even for a picture that is
// refused before its rows begin.
void KeptCopy::noteSize(std::uint32_t width, std::uint32_t height, unsigned reduction) {
    sized_ = true;
    width_ = width;
    height_ = height;
    reduction_ = reduction;
}

void KeptCopy::start(std::uint32_t width, std::uint32_t height, std::uint32_t decodedWidth,
                     std::uint32_t decodedHeight, unsigned reduction) {
    noteSize(width, height, reduction);
    started_ = true;
    decodedWidth_ = decodedWidth;
    decodedHeight_ = decodedHeight;
    // One long side is enough to reduce, and the other may keep groups of 1. For 4000 x 3000
    // points the groups are 3 x 2 and the copy 1334 x 1500, where the last column of groups holds
    // just 1 stored column (4000 - 1333 * 3).
    if (decodedWidth > kKeptSide || decodedHeight > kKeptSide) {
        groupX_ = ceilDiv(decodedWidth, kKeptSide);
        groupY_ = ceilDiv(decodedHeight, kKeptSide);
        keptWidth_ = ceilDiv(decodedWidth, groupX_);
        keptHeight_ = ceilDiv(decodedHeight, groupY_);
        // Made with the first row: a streamed copy holds one row only.
        kept_.clear();
    }
    // The centre that a point-for-point fit shows in any turn (or everything, when whole).
    const auto window = [](std::uint32_t size, std::uint32_t& first, std::uint32_t& end) {
        // For a side of 4000 the window runs from 1872 up to, but not including, 2128.
        first = size > kKeptWindow ? (size - kKeptWindow) / 2 : 0;
        end = std::min(size, first + kKeptWindow);
    };
    if (reduced()) {
        window(decodedWidth, windowLeft_, windowRight_);
        window(decodedHeight, windowTop_, windowBottom_);
    } else {
        // Left and top stay 0, so the window is the whole picture and logRow() cuts nothing off.
        windowRight_ = decodedWidth;
        windowBottom_ = decodedHeight;
    }
}

void KeptCopy::streamInto(const ScreenPlacement& place, Orientation turn, const Machine& screen) {
    // An unreduced copy has no groups to stream: it goes on logging its rows and is scaled from
    // those.
    if (!reduced()) {
        return;
    }
    stream_ =
        std::make_unique<AreaScaler>(keptWidth_, keptHeight_, place.columns, place.rows, screen,
                                     turn, groupX_, groupY_, decodedWidth_, decodedHeight_);
    // Just one reduced row, which belongs to streamRow_. Being non-empty, it also keeps addRow()
    // from making the full-size buffer.
    kept_.assign(keptWidth_, Shade{0.0f, 0.0f});
    streamRow_ = 0;
}

void KeptCopy::streamUpTo(std::uint32_t gy) {
    // Reduced rows that got no points go in too: their sums are 0 and average to white. Clearing
    // after each hand-over leaves the buffer ready for row gy.
    for (; streamRow_ < std::min(gy, keptHeight_); ++streamRow_) {
        average(streamRow_, kept_.data());
        stream_->addRow(streamRow_, kept_.data(), keptWidth_);
        std::fill(kept_.begin(), kept_.end(), Shade{0.0f, 0.0f});
    }
}

void KeptCopy::logRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0,
                      std::uint32_t step) {
    // The divisions below need a step other than 0.
    if (oneFit_ || y < windowTop_ || y >= windowBottom_ || step == 0) {
        return;
    }
    // The points x0 + k * step within the window.
    const std::uint64_t skip =
        x0 >= windowLeft_ ? 0 : (std::uint64_t{windowLeft_} - x0 + step - 1) / step;
    // Both bounds round up to the first k at or past an edge. With a window of 1872 to 2128, x0 =
    // 0 and step = 8, skip is 234 (x = 1872) and end is 266, so the last point kept is k = 265 at
    // x = 2120.
    const std::uint64_t end =
        x0 >= windowRight_ ? 0 : (std::uint64_t{windowRight_} - x0 + step - 1) / step;
    const std::uint64_t last = std::min<std::uint64_t>(end, count);
    if (skip >= last) {
        return;
    }
    // The row must be noted before its points are appended, as points_.size() is the index where
    // they will start.
    rows_.push_back({y, static_cast<std::uint32_t>(x0 + skip * step), step,
                     static_cast<std::uint32_t>(last - skip), points_.size()});
    points_.insert(points_.end(), shade + skip, shade + last);
}

namespace {

// Adds the points of whole groups of G into their groups' sums, each group's points one after
// the other from zero, as the general loop does: a fixed G lets the compiler keep the sums in
// registers without a loop per group.
template <std::uint32_t G>
const Shade* addGroups(Shade* group, std::uint32_t groups, const Shade* point) {
    // White is taken off once per group instead of once per point.
    constexpr float kWhite = 255.0f * static_cast<float>(G);
    for (std::uint32_t g = 0; g < groups; ++g, ++group) {
        float code = 0.0f;
        float light = 0.0f;
        for (std::uint32_t k = 0; k < G; ++k, ++point) {
            code += point->code;
            light += point->light;
        }
        group->code += code - kWhite;
        group->light += light - kWhite;
    }
    return point;
}

}  // namespace

// Works in up to three parts: the rest of a begun group, whole groups, then a begun last group.
// With groups of 3, x = 4 and end = 11, points 4 and 5 go to group 1, 6 to 8 to group 2, and 9 and
// 10 to group 3.
void KeptCopy::addRun(Shade* row, std::uint32_t x, std::uint32_t end, const Shade* point) const {
    // Sums of (value - 255), so that what never arrives stays light; a group's run of points
    // is summed in registers.
    std::uint32_t group = x / groupX_;
    // Moves x, point and group on together. The white share has to be worked out first, while x is
    // still the start of the part.
    const auto part = [&](std::uint32_t stop) {
        const auto white = 255.0f * static_cast<float>(stop - x);
        float code = 0.0f;
        float light = 0.0f;
        for (; x < stop; ++x, ++point) {
            code += point->code;
            light += point->light;
        }
        row[group].code += code - white;
        row[group].light += light - white;
        ++group;
    };
    if (x >= end) {
        return;
    }
    if (x % groupX_ != 0) {
        part(std::min((group + 1) * groupX_, end));  // the rest of a group begun before x
    }
    const std::uint32_t whole = x < end ? (end - x) / groupX_ : 0;
    switch (groupX_) {
        case 2:
            point = addGroups<2>(row + group, whole, point);
            break;
        case 3:
            point = addGroups<3>(row + group, whole, point);
            break;
        case 4:
            point = addGroups<4>(row + group, whole, point);
            break;
        default:
            for (std::uint32_t g = 0; g < whole; ++g) {
                part(x + groupX_);
            }
            break;
    }
    // addGroups() moved only the point pointer on, so group and x catch up here; in the default
    // case part() has already moved them.
    if (groupX_ >= 2 && groupX_ <= 4) {
        group += whole;
        x += whole * groupX_;
    }
    if (x < end) {
        part(end);
    }
}

void KeptCopy::rowsComeOnce(const ScreenPlacement* place, Orientation turn, const Machine& screen) {
    if (!reduced() || stream_ != nullptr) {
        return;
    }
    // A non-empty whole_ is also the sign, for addRow() and finish(), that whole rows are being
    // counted.
    whole_.assign(keptHeight_, 0);
    if (place != nullptr) {
        screen_ = std::make_unique<AreaScaler>(keptWidth_, keptHeight_, place->columns, place->rows,
                                               screen, turn, groupX_, groupY_, decodedWidth_,
                                               decodedHeight_);
        scaleEarly_ = true;
    }
}

void KeptCopy::prepare() {
    // The buffer must exist before threads start, since addRow() would otherwise make it at the
    // first row, with several threads doing so at once.
    if (reduced() && kept_.empty()) {
        kept_.assign(std::size_t{keptWidth_} * keptHeight_, Shade{0.0f, 0.0f});
    }
    // Rows from two threads: the screen takes them in finish(), in order.
    scaleEarly_ = false;
}

void KeptCopy::cameWhole(std::uint32_t gy, Shade* row) {
    // The last reduced row may sum fewer stored rows: with 3001 rows in groups of 2, row 1500 is
    // complete after one.
    if (++whole_[gy] < std::min(groupY_, decodedHeight_ - gy * groupY_)) {
        return;
    }
    average(gy, row);
    // Keeps finish() from averaging this row again, which would take its averages for sums.
    whole_[gy] = kDone;
    if (scaleEarly_) {
        scaleDone();
    }
}

void KeptCopy::scaleDone() {
    // Reduced rows may be completed out of order, but the scaler gets them in order. If 0 and 2
    // are done, the loop stops at 1; once 1 is done, 1 and 2 go in together.
    for (; doneRow_ < keptHeight_ && whole_[doneRow_] == kDone; ++doneRow_) {
        screen_->addRow(doneRow_, kept_.data() + std::size_t{doneRow_} * keptWidth_, keptWidth_);
    }
}

void KeptCopy::addRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0,
                      std::uint32_t step) {
    if (stream_ != nullptr) {
        // Rows come in order: those before this one's are complete.
        if (y >= decodedHeight_ || y / groupY_ < streamRow_) {
            return;
        }
        streamUpTo(y / groupY_);
    } else {
        logRow(y, shade, count, x0, step);
    }
    // For an unreduced copy the log is all there is, so nothing is summed.
    if (!reduced() || y >= decodedHeight_) {
        return;
    }
    if (kept_.empty()) {
        kept_.assign(std::size_t{keptWidth_} * keptHeight_, Shade{0.0f, 0.0f});
    }
    Shade* row =
        stream_ != nullptr ? kept_.data() : kept_.data() + std::size_t{y / groupY_} * keptWidth_;
    // Counted in 64 bits, as count * step may be large, and cut to the decoded width so that no
    // point lands in the next reduced row.
    const std::uint64_t end =
        std::min<std::uint64_t>(std::uint64_t{x0} + std::uint64_t{count} * step, decodedWidth_);
    if (step == 1) {
        addRun(row, x0, static_cast<std::uint32_t>(end), shade);
        // Only a row that comes in one piece across the full width is counted. Rows that come in
        // parts or with a wider step are still summed, and finish() averages them.
        if (!whole_.empty() && x0 == 0 && end == decodedWidth_) {
            cameWhole(y / groupY_, row);
        }
        return;
    }
    std::uint32_t k = 0;
    // Points of a spread-out row go to their groups one at a time. A step of 0 leaves end no
    // greater than x0, so nothing is added.
    for (std::uint64_t x = x0; x < end; x += step, ++k) {
        Shade& cell = row[x / groupX_];
        cell.code += shade[k].code - 255.0f;
        cell.light += shade[k].light - 255.0f;
    }
}

void KeptCopy::finish(const ScaledPicture& found, Orientation stored) {
    finished_ = true;
    found_ = found;
    stored_ = stored;
    if (!reduced()) {
        return;
    }
    // The streamed rows still held back go in now, the last of them included, as no later row will
    // push them out.
    if (stream_ != nullptr) {
        streamUpTo(keptHeight_);
        return;
    }
    // No row came at all: zero sums average to a white picture.
    if (kept_.empty()) {
        kept_.assign(std::size_t{keptWidth_} * keptHeight_, Shade{0.0f, 0.0f});
    }
    for (std::uint32_t gy = 0; gy < keptHeight_; ++gy) {
        // Rows that cameWhole() has averaged are passed over; the others, incomplete ones
        // included, are averaged now.
        if (whole_.empty() || whole_[gy] != kDone) {
            average(gy, kept_.data() + std::size_t{gy} * keptWidth_);
            if (!whole_.empty()) {
                whole_[gy] = kDone;
            }
        }
    }
    // Every reduced row is done by now, so this hands over all that the scaler has not yet taken,
    // whether or not it was fed early.
    if (screen_ != nullptr) {
        scaleDone();
    }
}

// Divides by the group's full number of points, so points that never came count as white. In a
// group of 3 x 2 with three black points and three white, the sum is -765 and the result 255 - 765
// / 6 = 127.5.
void KeptCopy::average(std::uint32_t gy, Shade* row) const {
    const std::uint32_t ny = std::min(groupY_, decodedHeight_ - gy * groupY_);
    // Every group of a row holds groupX_ columns but the last.
    const float share = 1.0f / static_cast<float>(groupX_ * ny);
    const std::uint32_t lastX = decodedWidth_ - (keptWidth_ - 1) * groupX_;
    const float lastShare = 1.0f / static_cast<float>(lastX * ny);
    for (std::uint32_t gx = 0; gx < keptWidth_; ++gx) {
        const float f = gx + 1 < keptWidth_ ? share : lastShare;
        // White stays exact; black is off by rounding at most, which the clamp takes.
        row[gx].code = std::clamp(255.0f + row[gx].code * f, 0.0f, 255.0f);
        row[gx].light = std::clamp(255.0f + row[gx].light * f, 0.0f, 255.0f);
    }
}

bool KeptCopy::holds(const ImportOptions& options, Orientation chosen) const {
    // The reduction a fresh load would decode at, with the area, crop and zoom it places by.
    return !sized_ || found_.format != "JPEG" ||
           jpegReduction(width_, height_, options.fit, stored_.then(chosen), placingOf(options)) ==
               reduction_;
}

bool KeptCopy::serves(const ScreenPlacement& place, Orientation turn) const {
    // The placements along the stored rows and across them.
    const std::int64_t along = turn.transpose ? place.rows.size : place.columns.size;
    const std::int64_t across = turn.transpose ? place.columns.size : place.rows.size;
    // An axis with groups of 1 has lost no detail and passes at any size. With 1334 kept columns,
    // a placement of up to 333 cells is served; 334 would need 1336.
    return (groupX_ == 1 || keptWidth_ >= kKeptPerCell * along) &&
           (groupY_ == 1 || keptHeight_ >= kKeptPerCell * across);
}

KeptCopy::Source KeptCopy::sourceFor(Fit fit, Orientation chosen, const Placing& placing) const {
    if (!started_ || !reduced()) {
        return Source::Rows;
    }
    const Orientation turn = stored_.then(chosen);
    const ScreenPlacement place = inDecoded(placeOnScreen(width_, height_, fit, turn, placing),
                                            width_, height_, decodedWidth_, decodedHeight_, turn);
    if (serves(place, turn)) {
        return Source::Reduced;
    }
    // This scaler is never given a row: it is built only to tell which stored points the fit would
    // read.
    const AreaScaler scaler(decodedWidth_, decodedHeight_, place.columns, place.rows,
                            machineOf(placing.machine), turn);
    const bool inWindow =
        scaler.firstNeeded() >= windowLeft_ && scaler.endNeeded() <= windowRight_ &&
        scaler.firstRowNeeded() >= windowTop_ && scaler.endRowNeeded() <= windowBottom_;
    return inWindow ? Source::Rows : Source::Decode;
}

bool KeptCopy::scalesFromKept(Fit fit, Orientation chosen, const Placing& placing) const {
    return sourceFor(fit, chosen, placing) != Source::Decode;
}

void KeptCopy::scaleInto(ScaledPicture& out, Fit fit, Orientation chosen,
                         const std::atomic<bool>* stop) const {
    const Orientation turn = stored_.then(chosen);
    // The area, crop and zoom come from `out`, so the caller must have put them there first, as
    // scaled() does.
    const Placing placing = placingOf(out);
    const ScreenPlacement whole = placeOnScreen(width_, height_, fit, turn, placing);
    out.area = whole.area;
    out.fittedWidth = whole.fittedWidth;
    out.crop = whole.part;
    // The crop is reported as it was asked for, and the error gives the sides as seen after the
    // turn. Nothing is scaled.
    if (whole.outside) {
        out.crop = placing.crop;
        out.error = cropOutside(out.crop, turn.transpose ? height_ : width_,
                                turn.transpose ? width_ : height_);
        out.grey.fill(255.0f);
        out.light.fill(255.0f);
        return;
    }
    const ScreenPlacement place =
        inDecoded(whole, width_, height_, decodedWidth_, decodedHeight_, turn);
    // Any other source goes on to the reduced points, so scalesFromKept() is to be asked first, as
    // KeptPicture::scaled() does.
    if (sourceFor(fit, chosen, placing) == Source::Rows) {
        AreaScaler scaler(decodedWidth_, decodedHeight_, place.columns, place.rows,
                          machineOf(placing.machine), turn);
        for (std::size_t n = 0; n < rows_.size(); ++n) {
            // Looked at before the first row and then every 256 rows, so a stop takes effect soon
            // without a check on each row.
            if (n % 256 == 0 && stopRequested(stop)) {
                cancel(out);
                return;
            }
            const Row& r = rows_[n];
            scaler.addRow(r.y, points_.data() + r.first, r.count, r.x0, r.step);
        }
        scaler.finish(out.grey, out.light);
        return;
    }
    // These scalers were set up for one placement before the rows came, and finish() has given
    // them their last rows. A streamed copy has no full set of reduced rows to scale again.
    if (stream_ != nullptr || screen_ != nullptr) {
        // Its rows went in as they were complete.
        (stream_ != nullptr ? stream_ : screen_)->finish(out.grey, out.light);
        return;
    }
    // Takes the group and decoded sizes besides the kept ones, as the last group of a row or
    // column may cover fewer stored points than the others.
    AreaScaler scaler(keptWidth_, keptHeight_, place.columns, place.rows,
                      machineOf(placing.machine), turn, groupX_, groupY_, decodedWidth_,
                      decodedHeight_);
    for (std::uint32_t y = 0; y < keptHeight_; ++y) {
        if (y % 256 == 0 && stopRequested(stop)) {
            cancel(out);
            return;
        }
        scaler.addRow(y, kept_.data() + std::size_t{y} * keptWidth_, keptWidth_);
    }
    scaler.finish(out.grey, out.light);
}

ScaledPicture KeptCopy::scaled(const ImportOptions& options, const std::atomic<bool>* stop) const {
    // Starts from what the decode found, so its format, warnings and error carry over to each new
    // fit.
    ScaledPicture out = found_;
    takePlacing(out, options);
    if (stopRequested(stop)) {
        cancel(out);
    } else if (out.ok() && started_) {
        scaleInto(out, options.fit, chosenOrientation(options), stop);
    } else {
        out.grey.fill(255.0f);
        out.light.fill(255.0f);
        // A picture that failed after its size was known still reports the area it would have
        // filled, though the screen stays blank.
        if (started_) {
            out.area = placeOnScreen(width_, height_, options.fit,
                                     stored_.then(chosenOrientation(options)), placingOf(options))
                           .area;
        }
    }
    return out;
}

KeptPicture::KeptPicture(std::shared_ptr<const std::vector<std::uint8_t>> file)
    : bytes_(std::move(file)) {}

// The format must not be empty, as an empty one marks bytes_ as a file to be decoded.
KeptPicture::KeptPicture(std::shared_ptr<const std::vector<std::uint8_t>> rgba, std::uint32_t width,
                         std::uint32_t height, std::string format)
    : bytes_(std::move(rgba)), width_(width), height_(height), rgbaFormat_(std::move(format)) {}

ScaledPicture KeptPicture::scaled(const ImportOptions& options, const std::atomic<bool>* stop) {
    // Held through the whole decode or scaling, so a second caller waits and then finds the copy
    // that the first one made.
    const std::lock_guard<std::mutex> lock(mutex_);
    const Orientation chosen = chosenOrientation(options);
    const auto decode = [&](KeptCopy* keep, bool always) {
        return rgbaFormat_.empty() ? decodePicture(*bytes_, options, stop, keep, always)
                                   : decodeRgbaPicture(*bytes_, width_, height_, rgbaFormat_,
                                                       options, stop, keep, always);
    };
    // The first copy that holds the right reduction settles the matter, by scaling or by a decode
    // that keeps nothing, so no second copy is made for the same points.
    for (const auto& copy : copies_) {
        if (!copy->holds(options, chosen)) {
            continue;
        }
        if (copy->scalesFromKept(options.fit, chosen, placingOf(options))) {
            return copy->scaled(options, stop);
        }
        // A fit that needs the stored points themselves, as a fresh load decodes them.
        return decode(nullptr, false);
    }
    auto copy = std::make_unique<KeptCopy>();
    ScaledPicture picture = decode(copy.get(), true);
    // Makes the refusal a finished result, so that later calls get the same error from the copy
    // without another decode.
    if (!copy->finished()) {
        copy->finish(picture, Orientation{});  // refused before any decoder saw it
    }
    // A cancelled copy may lack rows, and keeping it would give later fits a partly white picture.
    if (!picture.cancelled) {
        copies_.push_back(std::move(copy));
    }
    return picture;
}

void KeptPicture::release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // bytes_ stays, so the picture can be decoded again.
    copies_.clear();
}

}  // namespace tamrilo
