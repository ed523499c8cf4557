#include "app/BackgroundScaling.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace tamrilo {

BackgroundScaling::BackgroundScaling(std::string name, std::vector<std::uint8_t> file,
                                     QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      file_(std::make_shared<const std::vector<std::uint8_t>>(std::move(file))) {
    connect(&watcher_, &QFutureWatcherBase::finished, this, &BackgroundScaling::finished);
}

BackgroundScaling::~BackgroundScaling() {
    stop();
}

const ScaledPicture* BackgroundScaling::scaled(Fit fit) {
    if (const ScaledPicture* picture = done(fit)) {
        return picture;
    }
    if (stopped_) {
        return nullptr;
    }
    wanted_ = fit;
    if (!running_) {
        start(fit);
    } else if (*running_ != fit) {
        stopRunning_->store(true);  // of no use now; the fit wanted follows it
    }
    return nullptr;
}

void BackgroundScaling::stop() {
    stopped_ = true;
    wanted_.reset();
    if (stopRunning_) {
        stopRunning_->store(true);
    }
    busy_.reset();
}

void BackgroundScaling::start(Fit fit) {
    running_ = fit;
    stopRunning_ = std::make_shared<std::atomic<bool>>(false);
    busy_.emplace();
    // The worker holds its own reference to the file: it may outlive this object.
    watcher_.setFuture(
        QtConcurrent::run([file = file_, fit] { return scalePictureBytes(*file, fit); }));
}

void BackgroundScaling::finished() {
    const Fit fit = *running_;
    running_.reset();
    busy_.reset();
    done_[index(fit)] = std::make_unique<ScaledPicture>(watcher_.result());
    if (stopped_) {
        return;
    }
    // The fit asked for meanwhile.
    if (wanted_ && !done(*wanted_)) {
        start(*wanted_);
    }
    emit ready(fit);
}

}  // namespace tamrilo
