// A decoder's rows into the sink through the pipe, where it pays.
#include <cstring>

#include "import/KeptPicture.h"
#include "import/decode/Decoder.h"
#include "import/decode/RowPipe.h"

namespace tamrilo {

namespace {

// Below this many points a second thread costs more than it saves.
constexpr std::uint64_t kPipeFromPoints = std::uint64_t{1} << 16;
// Two lanes take the reduced copy's rows in bands of this many, in turn.
constexpr std::uint32_t kBandRows = 16;

std::size_t pointBytes(Samples layout, int bytesPerSample) {
    switch (layout) {
        case Samples::Grey:
        case Samples::Palette:
            return static_cast<std::size_t>(bytesPerSample);
        case Samples::GreyAlpha:
            return 2u * static_cast<std::size_t>(bytesPerSample);
        case Samples::Rgb:
        case Samples::YCbCr:
        case Samples::JpegRgb:
        case Samples::Bgr:
            return 3u * static_cast<std::size_t>(bytesPerSample);
        case Samples::Rgba:
        case Samples::Cmyk:
        case Samples::CmykInverted:
            break;
    }
    return 4u * static_cast<std::size_t>(bytesPerSample);
}

constexpr int kShades = -1;  // a row's form when it holds grey values already

}  // namespace

void RowSink::startPipe(bool lasting, std::size_t rowBytes) {
    pipeTried_ = true;
    if (!started_ || rowBytes > RowPipe::kMostRowBytes ||
        std::uint64_t{decodedWidth_} * decodedHeight_ < kPipeFromPoints) {
        return;
    }
    // A single load whose screen comes from the reduced copy alone sums each reduced row apart
    // from the others: two threads may then take whole rows each. That pays where the decoding
    // costs next to nothing, rows handed over as they lie in the file.
    const bool split = lasting && fromKept_ && keeping_ && !keepAlways_ && conversion_ == nullptr &&
                       keep_->takesRowsApart();
    if (split) {
        keep_->prepare();
        laneBand_ = keep_->groupRows() * kBandRows;
    }
    auto pipe = std::make_unique<RowPipe>();
    if (pipe->start(split ? static_cast<int>(kSplitLanes) : 1,
                    [this](const RowPipe::Row& row, int lane) { takeRow(row, lane); })) {
        pipe_ = std::move(pipe);
    } else {
        laneBand_ = 0;
    }
}

void RowSink::stopPipe() {
    const std::unique_ptr<RowPipe> pipe = std::move(pipe_);
    laneBand_ = 0;
    space_ = nullptr;
    pipe->close();
}

void RowSink::takeRow(const RowPipe::Row& row, int lane) {
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
        return;  // cancelled: nothing the rows give is kept
    }
    const Shade* grey = reinterpret_cast<const Shade*>(row.bytes);
    if (row.form != kShades) {
        std::vector<Shade>& out = grey_[lane];
        if (out.size() < row.count) {
            out.resize(row.count);
        }
        convert(const_cast<std::uint8_t*>(row.bytes), row.count, static_cast<Samples>(row.form),
                row.bytesPerSample, out.data());
        grey = out.data();
    }
    addNow(row.y, grey, row.count, row.x0, row.step);
}

std::uint8_t* RowSink::rowSpace(std::size_t bytes) {
    if (!pipeTried_ && started_) {
        startPipe(false, bytes);
    }
    if (pipe_ != nullptr && laneBand_ == 0 && bytes <= RowPipe::kMostRowBytes) {
        space_ = pipe_->space(0, bytes);
        spaceBytes_ = bytes;
        return space_;
    }
    space_ = nullptr;
    if (ownRow_.size() < bytes) {
        ownRow_.resize(bytes);
    }
    return ownRow_.data();
}

void RowSink::addSamples(std::uint32_t y, std::uint8_t* samples, std::uint32_t count,
                         Samples layout, int bytesPerSample, std::uint32_t x0, std::uint32_t step,
                         bool lasting) {
    if (stopped()) {
        return;
    }
    if (layout != Samples::Palette && layout != Samples::Bgr) {
        rowArrived(layout, bytesPerSample);
    }
    const std::size_t bytes = pointBytes(layout, bytesPerSample) * count;
    if (!pipeTried_ && started_) {
        startPipe(lasting, lasting ? 0 : bytes);
    }
    if (pipe_ != nullptr) {
        RowPipe::Row row{y, count, x0, step, samples, static_cast<int>(layout), bytesPerSample};
        const int lane = laneOf(y);
        if (lasting && conversion_ == nullptr) {
            pipe_->add(lane, row, 0);
        } else if (space_ != nullptr && lane == 0 && samples >= space_ &&
                   samples + bytes <= space_ + spaceBytes_) {
            pipe_->add(0, row, static_cast<std::size_t>(samples + bytes - space_));
        } else if (bytes <= RowPipe::kMostRowBytes) {
            std::uint8_t* to = pipe_->space(lane, bytes);
            std::memcpy(to, samples, bytes);
            row.bytes = to;
            pipe_->add(lane, row, bytes);
        } else {
            stopPipe();
        }
        space_ = nullptr;
        if (pipe_ != nullptr) {
            ++rows_;
            return;
        }
    }
    if (grey_[0].size() < count) {
        grey_[0].resize(count);
    }
    convert(samples, count, layout, bytesPerSample, grey_[0].data());
    addNow(y, grey_[0].data(), count, x0, step);
    ++rows_;
}

void RowSink::pipeShades(std::uint32_t y, const Shade* grey, std::uint32_t count, std::uint32_t x0,
                         std::uint32_t step) {
    const std::size_t bytes = sizeof(Shade) * count;
    if (bytes > RowPipe::kMostRowBytes) {
        stopPipe();
        addNow(y, grey, count, x0, step);
        return;
    }
    const int lane = laneOf(y);
    std::uint8_t* to = pipe_->space(lane, bytes);
    std::memcpy(to, grey, bytes);
    space_ = nullptr;
    pipe_->add(lane, {y, count, x0, step, to, kShades, 1}, bytes);
}

}  // namespace tamrilo
