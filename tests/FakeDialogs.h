// Answers the window's questions in tests and records what was asked.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/BackgroundScaling.h"
#include "app/Dialogs.h"
#include "app/ImportDialog.h"

namespace tamrilo::test {

class FakeDialogs : public Dialogs {
  public:
    struct Call {
        QString kind;
        QString title;
        QString text;
        bool parentVisible = false;
    };
    std::vector<Call> calls;
    std::deque<std::optional<QString>> files;  // answers to openFile, in turn
    QString lastFilter;
    bool terminate = false;
    std::deque<bool> answers;  // to question, in turn: true for "Ja"; "Nein" when none is left
    std::function<void()> onQuestion;  // runs while the question is up
    std::function<void()> onOpen;      // runs after the user has picked, before the answer
    // Answers to adjustPicture, in turn: the choices for OK, nothing for "Abbrechen". When
    // none is left, OK takes the choices as offered. Each is given once the picture is
    // scaled for the offered fit, as a user answers the preview; when it cannot be decoded
    // the dialog ends by itself, as the real one does.
    std::deque<std::optional<ImportOptions>> adjustments;
    std::optional<ImportOptions> offered;  // what the last adjustPicture started from
    std::deque<SaveChoice> saves;          // answers to saveFile, in turn; an empty path cancels
    QString saveFilter;                    // what saveFile offered and had chosen
    QString saveSelected;

    void information(QWidget* parent, const QString& title, const QString& text) override {
        record("information", parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        record("warning", parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        record("error", parent, title, text);
    }
    bool question(QWidget* parent, const QString& title, const QString& text) override {
        record("question", parent, title, text);
        if (onQuestion) {
            onQuestion();
        }
        if (answers.empty()) {
            return false;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::optional<QString> openFile(QWidget* parent, const QString& title,
                                    const QString& filter) override {
        record("openFile", parent, title, filter);
        lastFilter = filter;
        if (files.empty()) {
            return std::nullopt;
        }
        auto answer = files.front();
        files.pop_front();
        if (onOpen) {
            onOpen();
        }
        return answer;
    }
    std::optional<ImportOptions> adjustPicture(QWidget* parent, BackgroundScaling& picture,
                                               const ImportOptions& initial) override {
        record("adjustPicture", parent, QStringLiteral("Bild anpassen"),
               QString::fromStdString(picture.name()));
        offered = initial;
        if (picture.scaled(initial) == nullptr) {
            QEventLoop wait;
            QObject::connect(&picture, &BackgroundScaling::ready, &wait, &QEventLoop::quit);
            QTimer::singleShot(60000, &wait, &QEventLoop::quit);
            wait.exec();
        }
        if (const ScaledPicture* shown = picture.done(initial); !shown || !shown->ok()) {
            return std::nullopt;
        }
        if (adjustments.empty()) {
            return initial;
        }
        auto answer = adjustments.front();
        adjustments.pop_front();
        return answer;
    }
    std::optional<SaveChoice> saveFile(QWidget* parent, const QString& title,
                                       const QString& proposed, const QString& filter,
                                       const QString& selected) override {
        record("saveFile", parent, title, proposed);
        saveFilter = filter;
        saveSelected = selected;
        if (saves.empty()) {
            return std::nullopt;
        }
        const SaveChoice answer = saves.front();
        saves.pop_front();
        if (answer.path.isEmpty()) {
            return std::nullopt;
        }
        return answer;
    }
    bool askTerminate(const QString& title, const QString& text) override {
        record("askTerminate", nullptr, title, text);
        return terminate;
    }
    void finalReport(const QString& title, const QString& text) override {
        record("finalReport", nullptr, title, text);
    }

    int count(const QString& kind) const {
        int n = 0;
        for (const Call& c : calls) {
            n += c.kind == kind;
        }
        return n;
    }

  private:
    void record(const char* kind, QWidget* parent, const QString& title, const QString& text) {
        QWidget* window = parent ? parent->window() : nullptr;
        calls.push_back({QString::fromLatin1(kind), title, text, window && window->isVisible()});
    }
};

}  // namespace tamrilo::test
