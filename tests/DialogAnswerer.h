// Answers the real dialogs in tests as a user would: from its start until it is stopped or
// gone, every 20 ms, it hands each visible top-level window to the given answer.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace tamrilo::test {

class DialogAnswerer {
  public:
    explicit DialogAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible()) {
                    answer_(top);
                }
            }
        });
        timer_.start();
    }
    void stop() { timer_.stop(); }

  private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
};

}  // namespace tamrilo::test
