// Answers the real dialogs in tests as a user would: from its start until it is stopped or
// gone, every 20 ms, it hands each visible top-level window to the given answer.
#pragma once

#include <QApplication>
#include <QMessageBox>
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

// For answers that take any message box with OK: true when `top` was one, counted in `count`.
inline bool acceptMessageBox(QWidget* top, int* count = nullptr) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (box == nullptr) {
        return false;
    }
    if (count != nullptr) {
        ++*count;
    }
    box->accept();
    return true;
}

}  // namespace tamrilo::test
