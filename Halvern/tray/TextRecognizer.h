#pragma once

#include "foundation/IdleRelease.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;

// Reads the words in an image with Tesseract, one job at a time on a worker thread of its own.
// Tesseract's library is loaded with the first job, not with the app, and the engine is made
// for each job; the language data it keeps between jobs is let go a minute after the last
// request (given a scheduler; else after each job), with the memory it used, so nothing is held
// while the tray is idle. Without the library or the English language data recognition is
// unavailable: said once in the log, and no job runs after that.
class TextRecognizer final {
public:
    // The recognition image is at most this long on its longer side.
    static constexpr int kMaxSide = 2000;
    // At most this much recognised text is kept.
    static constexpr int kMaxLength = 4000;

    // `dataPath`: the folder holding the language data; empty takes Tesseract's own.
    explicit TextRecognizer(QString dataPath = {}, Scheduler* scheduler = nullptr);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    using Done = std::function<void(const QString& text)>;
    // Recognises the image in `bytes` (any format Qt decodes) or in the file at `path`, and calls
    // `done` with the text on the thread of `context`, unless `context` is gone by then. Nothing
    // is called for an image without words, or one that does not decode.
    void recognize(QByteArray bytes, QObject* context, Done done);
    void recognizeFile(QString path, QObject* context, Done done);

    bool isUnavailable() const { return unavailable_; }
    // Whether the language data is kept for a next job now, and how often it was let go.
    bool holdsLanguageData() const { return idle_ && idle_->isHeld(); }
    int releases() const { return releases_; }
    // Waits for the jobs started so far (for tests and shutdown).
    bool waitForDone(int msecs = -1) { return pool_.waitForDone(msecs); }

    // The job itself, on the calling thread: the words of the image read from `image`, lines
    // joined by line feeds and trimmed; empty without words. `unavailable` is set when the
    // language data cannot be loaded.
    static QString recognizeNow(QIODevice& image, const QString& dataPath, bool* unavailable = nullptr);

private:
    void start(std::function<std::unique_ptr<QIODevice>()> open, QObject* context, Done done);

    void release();

    QString dataPath_;
    std::unique_ptr<IdleRelease> idle_;
    std::atomic<int> releases_ = 0;
    QThreadPool pool_;
    std::atomic<bool> unavailable_ = false;
};
