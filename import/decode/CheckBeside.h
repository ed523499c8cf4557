// A check of a file's data that would cost a pass of its own (counting a PNG's deflate blocks,
// a GIF's clear codes), made beside the decoding on a second thread where the build has
// threads, so that a large picture is not read through twice in a row. The verdict is the
// same either way: the decoder ends early once the check has refused the data, and refuses the
// picture whatever the decoding found.
#pragma once

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

namespace tamrilo {

class CheckBeside {
  public:
    CheckBeside() = default;
    CheckBeside(const CheckBeside&) = delete;
    CheckBeside& operator=(const CheckBeside&) = delete;
    ~CheckBeside() { refused(); }

    // refuses() says whether the data are refused; it must read only what outlives the check.
    void start(std::function<bool()> refuses) {
        started_ = true;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
        try {
            worker_ =
                std::thread([this, refuses] { over_.store(refuses(), std::memory_order_release); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: checked here, before the decoding.
        }
#endif
        over_.store(refuses(), std::memory_order_release);
    }
    // Known already to refuse the data: the decoder may end now.
    bool over() const {
        return over_.load(std::memory_order_acquire);
    }
    // The verdict, once the check is done.
    bool refused() {
        if (worker_.joinable()) {
            worker_.join();
        }
        return started_ && over();
    }

  private:
    bool started_ = false;
    std::atomic<bool> over_{false};
    std::thread worker_;
};

}  // namespace tamrilo
