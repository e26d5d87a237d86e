#pragma once

#include "foundation/IdleRelease.h"
#include "textreader/TextReaderWire.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QProcess;

// Reads the words in images, one job at a time, in the text reader: a program of its own
// (lumeva-text-reader) started with the first job and ended a minute after the last request
// (given a scheduler; else after each job), so that Tesseract, its language data and the memory
// it used go back to the system whole and the app never maps any of it. Without the reader, the
// library or the English language data recognition is unavailable: said once in the log, and no
// job runs after that. A reader that ends during a job, answers what cannot be read or takes
// longer than kJobTimeout loses that job (no words), and the next job starts a new one. However
// many images wait for the reader, a few of them hold their bytes (kMostWaitingImages, together
// at most kMostWaitingImageBytes): the others wait as the name of the file that holds the same
// image, which the reader reads when their turn comes.
class TextRecognizer final {
public:
    // An image's bytes handed to the reader are at most this many.
    static constexpr qint64 kMaxImageBytes = 64LL * 1024 * 1024;
    // The images waiting with their bytes.
    static constexpr int kMostWaitingImages = 3;
    static constexpr qint64 kMostWaitingImageBytes = 16LL * 1024 * 1024;
    // At most this much recognised text is kept.
    static constexpr int kMaxLength = 4000;
    // A job's answer is awaited this long, in seconds.
    static constexpr double kJobTimeout = 60;

    // `dataPath`: the folder holding the language data; empty takes Tesseract's own. `program`:
    // the text reader; empty takes defaultProgram().
    explicit TextRecognizer(QString dataPath = {}, Scheduler* scheduler = nullptr, QString program = {});
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // The text reader beside the app's program, or the one LUMEVA_TEXT_READER names.
    static QString defaultProgram();

    using Done = std::function<void(const QString& text)>;
    // Recognises the image in `bytes` (any format Qt decodes), which the file at `path` holds
    // too, or the image in the file at `path`, and calls `done` with the text on the thread of
    // `context`, unless `context` is gone by then. Nothing is called for an image without words,
    // or one that does not decode.
    void recognize(QByteArray bytes, const QString& path, QObject* context, Done done);
    void recognizeFile(const QString& path, QObject* context, Done done);
    // The bytes of the images waiting for the reader.
    qint64 waitingImageBytes() const;

    bool isUnavailable() const { return unavailable_; }
    // Whether the reader runs, holding its language data for a next job, and how often it was
    // ended for being idle.
    bool holdsLanguageData() const;
    int releases() const { return releases_; }
    // The reader's process id while it runs, else 0.
    qint64 readerProcessId() const;
    // Waits for the jobs asked so far (for tests and tools); false when time ran out first.
    bool waitForDone(int msecs = -1);

private:
    struct Job {
        QByteArray request;
        qint64 imageBytes = 0;  // of an image that waits with its bytes
        QPointer<QObject> context;
        Done done;
    };

    void add(QByteArray request, qint64 imageBytes, QObject* context, Done done);
    void sendNext();
    void readAnswers();
    void readerEnded();
    void abandonJob(const char* why);
    void stopReader();
    void becomeUnavailable(const QString& why);
    void release();

    QString dataPath_;
    QString program_;
    std::unique_ptr<Scheduler> ownScheduler_;
    Scheduler& scheduler_;
    std::unique_ptr<IdleRelease> idle_;
    std::deque<Job> jobs_;  // the front one is with the reader once `sent_`
    bool sent_ = false;
    QProcess* reader_ = nullptr;  // deleted later: it may be ended from inside its own signals
    TextReaderWire::Reader answers_;
    TaskHandle timeout_;
    int releases_ = 0;
    bool unavailable_ = false;
};
