#include "tray/TextRecognizer.h"
#include "foundation/AppResources.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTextRecognizer, "com.ardwent.halvern.ocr")

namespace {

// An answer holds at most kMaxLength characters of text, each at most four bytes of UTF-8; the
// reader is ours, but what it says is still read within bounds.
constexpr qint64 kMaxAnswerBytes = 4 * TextRecognizer::kMaxLength + 1024;

}  // namespace

TextRecognizer::TextRecognizer(QString dataPath, Scheduler* scheduler, QString program)
    : dataPath_(std::move(dataPath))
    , program_(program.isEmpty() ? defaultProgram() : std::move(program))
    , ownScheduler_(scheduler ? nullptr : std::make_unique<RealScheduler>())
    , scheduler_(scheduler ? *scheduler : *ownScheduler_)
    , idle_(scheduler ? std::make_unique<IdleRelease>(*scheduler, [this] { release(); }) : nullptr)
    , answers_(kMaxAnswerBytes)
{
}

TextRecognizer::~TextRecognizer()
{
    if (reader_) {
        QObject::disconnect(reader_, nullptr, nullptr, nullptr);
        reader_->kill();
        reader_->waitForFinished(1000);
        delete reader_;
    }
}

QString TextRecognizer::defaultProgram()
{
    return AppResources::helperProgram(QStringLiteral("lumeva-text-reader"), "LUMEVA_TEXT_READER");
}

bool TextRecognizer::holdsLanguageData() const { return reader_ && reader_->state() != QProcess::NotRunning; }

qint64 TextRecognizer::readerProcessId() const { return reader_ ? reader_->processId() : 0; }

void TextRecognizer::recognize(QByteArray bytes, const QString& path, QObject* context, Done done)
{
    if (bytes.size() > kMaxImageBytes) {
        qCInfo(lcTextRecognizer) << "an image of" << bytes.size() << "bytes is too large to read its words";
        return;
    }
    // The job sent to the reader holds none: its bytes went down the pipe.
    const qsizetype waiting = std::count_if(jobs_.cbegin() + (sent_ ? 1 : 0), jobs_.cend(),
                                            [](const Job& job) { return job.imageBytes > 0; });
    if (waiting >= kMostWaitingImages || waitingImageBytes() + bytes.size() > kMostWaitingImageBytes) {
        recognizeFile(path, context, std::move(done));
        return;
    }
    add(TextReaderWire::encode("image", bytes), bytes.size(), context, std::move(done));
}

void TextRecognizer::recognizeFile(const QString& path, QObject* context, Done done)
{
    add(TextReaderWire::encode("file", QFile::encodeName(path)), 0, context, std::move(done));
}

qint64 TextRecognizer::waitingImageBytes() const
{
    qint64 bytes = 0;
    for (auto job = jobs_.cbegin() + (sent_ ? 1 : 0); job != jobs_.cend(); ++job) bytes += job->imageBytes;
    return bytes;
}

void TextRecognizer::add(QByteArray request, qint64 imageBytes, QObject* context, Done done)
{
    if (unavailable_) return;
    if (idle_) idle_->use();
    jobs_.push_back({std::move(request), imageBytes, context, std::move(done)});
    sendNext();
}

void TextRecognizer::sendNext()
{
    if (sent_ || jobs_.empty() || unavailable_) return;
    if (!reader_) {
        reader_ = new QProcess;
        // What the reader says about its work goes to the app's own log.
        reader_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(reader_, &QProcess::readyReadStandardOutput, reader_, [this] { readAnswers(); });
        QObject::connect(reader_, &QProcess::finished, reader_, [this] { readerEnded(); });
        QObject::connect(reader_, &QProcess::errorOccurred, reader_, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                becomeUnavailable(
                    QStringLiteral("the text reader cannot be started (%1): %2").arg(program_, reader_->errorString()));
        });
        answers_.clear();
        QStringList arguments;
        if (!dataPath_.isEmpty()) arguments << QStringLiteral("--data") << dataPath_;
        reader_->start(program_, arguments);
        if (!reader_) return;  // it could not be started, and said so
    }
    sent_ = true;
    reader_->write(jobs_.front().request);
    jobs_.front().request.clear();
    jobs_.front().imageBytes = 0;
    timeout_ = scheduler_.after(kJobTimeout, [this] {
        abandonJob("the text reader took too long over an image and was stopped");
        stopReader();
        sendNext();
    });
}

void TextRecognizer::readAnswers()
{
    if (!reader_) return;
    answers_.append(reader_->readAllStandardOutput());
    bool outOfStep = false;
    while (auto answer = answers_.next()) {
        if (!sent_) {  // an answer nobody asked for
            outOfStep = true;
            break;
        }
        timeout_.cancel();
        sent_ = false;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (answer->kind == "unavailable") {
            becomeUnavailable(QStringLiteral("no English language data for Tesseract, or no Tesseract"));
            return;
        }
        const QString text = QString::fromUtf8(answer->body).left(kMaxLength);
        if (answer->kind == "text" && !text.isEmpty() && job.context) {
            QMetaObject::invokeMethod(
                job.context,
                [context = job.context, done = std::move(job.done), text] {
                    if (context) done(text);
                },
                Qt::QueuedConnection);
        }
        if (idle_) idle_->use();
    }
    if (outOfStep || answers_.isMalformed() || (!sent_ && answers_.isPartial())) {
        qCWarning(lcTextRecognizer) << "the text reader answered what cannot be read and was stopped";
        abandonJob(nullptr);
        stopReader();
    } else if (!sent_ && jobs_.empty() && !idle_) {
        stopReader();
    }
    sendNext();
}

void TextRecognizer::readerEnded()
{
    if (!reader_) return;
    const QString how = reader_->exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("crashed")
                            : QStringLiteral("ended with %1").arg(reader_->exitCode());
    if (sent_) qCWarning(lcTextRecognizer).noquote() << "the text reader" << how << "during a job";
    abandonJob(nullptr);
    stopReader();
    sendNext();
}

void TextRecognizer::abandonJob(const char* why)
{
    if (!sent_) return;
    if (why) qCWarning(lcTextRecognizer) << why;
    timeout_.cancel();
    sent_ = false;
    jobs_.pop_front();
}

void TextRecognizer::stopReader()
{
    if (!reader_) return;
    QProcess* reader = std::exchange(reader_, nullptr);
    QObject::disconnect(reader, nullptr, nullptr, nullptr);
    if (reader->state() != QProcess::NotRunning) {
        reader->kill();
        reader->waitForFinished(1000);
    }
    reader->deleteLater();
    answers_.clear();
}

void TextRecognizer::becomeUnavailable(const QString& why)
{
    if (!unavailable_) qCWarning(lcTextRecognizer).noquote() << "text recognition is unavailable:" << why;
    unavailable_ = true;
    timeout_.cancel();
    sent_ = false;
    jobs_.clear();
    stopReader();
}

void TextRecognizer::release()
{
    if (sent_ || !jobs_.empty() || !reader_) return;
    stopReader();
    // What the app's side of the jobs used (the images handed over, the answers) goes back too.
    IdleRelease::returnFreeMemory();
    ++releases_;
}

bool TextRecognizer::waitForDone(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (!jobs_.empty()) {
        if (deadline.hasExpired() || !reader_) return false;
        QProcess* reader = reader_;
        if (!reader->waitForReadyRead(int(deadline.remainingTime())) && reader_ == reader &&
            reader->state() == QProcess::NotRunning) {
            readerEnded();
        }
    }
    return true;
}
