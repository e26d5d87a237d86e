#include "tray/TrayThumbnails.h"

#include "platform/LocalFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcThumbnails, "com.ardwent.halvern.tray.thumbnails")

// A picture file larger than this is not read for a thumbnail.
constexpr qint64 kMaxStillFileBytes = 64 * 1024 * 1024;
// A poster PNG of 640 pixels is far smaller; anything larger is not what was asked for.
constexpr qint64 kMaxPosterFileBytes = 16 * 1024 * 1024;
// Thumbnailer processes at once; further recordings wait their turn.
constexpr std::size_t kMaxPosterProcesses = 2;

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

QImage decodeBytes(QByteArray bytes, int maxSide)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Scaling before the orientation is applied keeps the aspect, so the longer side is the
    // same either way; readers that cannot scale while decoding are scaled below.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide)) {
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > maxSide || image.height() > maxSide) {
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace

struct TrayThumbnails::PosterJob {
    QString path;
    QString output;
    QProcess* process = nullptr;  // deleted on a later turn: it may be delivering its signal
    TaskHandle timeout;
};

TrayThumbnails::TrayThumbnails(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , posterProgram_(installedPosterProgram())
    , cache_(cacheBytes)
{
    // Thumbnails are a background chore: a couple of workers are plenty.
    workers_.setMaxThreadCount(2);
}

TrayThumbnails::~TrayThumbnails()
{
    // Decodes still running hand their results to this object: wait for them, then drop what
    // they posted (Qt discards the events of an object that goes).
    workers_.clear();
    workers_.waitForDone();
    for (const std::unique_ptr<PosterJob>& job : posterJobs_) {
        job->process->disconnect(this);
        job->process->kill();
        job->process->waitForFinished(1000);
        delete job->process;
    }
}

QString TrayThumbnails::installedPosterProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpegthumbnailer"));
}

bool TrayThumbnails::isVideo(const QString& path)
{
    static const QStringList extensions{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                        QStringLiteral("webm")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

std::optional<QImage> TrayThumbnails::cached(const QString& path) const
{
    if (const QImage* image = cache_.object(path)) return *image;
    return std::nullopt;
}

QImage TrayThumbnails::decodeStill(const QString& path, int maxSide)
{
    std::optional<QByteArray> bytes = LocalFile::readRegular(path, kMaxStillFileBytes);
    if (!bytes) return {};
    return decodeBytes(std::move(*bytes), maxSide);
}

void TrayThumbnails::load(const QString& path, QObject* context, Done done)
{
    if (std::optional<QImage> image = cached(path)) {
        if (done) done(image);
        return;
    }
    const bool started = waiting_.contains(path);
    waiting_[path].push_back({context, context != nullptr, std::move(done)});
    if (started) return;

    if (!LocalFile::isAbsolutePath(path)) {
        scheduler_.later([self = QPointer(this), path] {
            if (self) self->finish(path, {});
        });
    } else if (isVideo(path)) {
        startPoster(path);
    } else {
        decodeOnWorker(path);
    }
}

void TrayThumbnails::decodeOnWorker(const QString& path)
{
    workers_.start([this, path] {
        const QImage image = decodeStill(path, maxStillSide);
        QMetaObject::invokeMethod(
            this, [this, path, image] { finish(path, image); }, Qt::QueuedConnection);
    });
}

void TrayThumbnails::startPoster(const QString& path)
{
    if (posterProgram_.isEmpty()) {
        scheduler_.later([self = QPointer(this), path] {
            if (self) self->finish(path, {});
        });
        return;
    }
    posterQueue_.push_back(path);
    runNextPoster();
}

void TrayThumbnails::runNextPoster()
{
    while (posterJobs_.size() < kMaxPosterProcesses && !posterQueue_.empty()) {
        const QString path = posterQueue_.front();
        posterQueue_.erase(posterQueue_.begin());

        if (!posterFolder_) {
            posterFolder_ =
                std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumeva-posters-XXXXXX"));
        }
        if (!posterFolder_->isValid()) {
            qCWarning(lcThumbnails) << "No private folder for poster frames";
            scheduler_.later([self = QPointer(this), path] {
                if (self) self->finish(path, {});
            });
            continue;
        }

        auto job = std::make_unique<PosterJob>();
        PosterJob* raw = job.get();
        static quint64 serial = 0;
        job->path = path;
        job->output = posterFolder_->filePath(QStringLiteral("poster-%1.png").arg(++serial));
        job->process = new QProcess;
        QProcess& process = *job->process;
        process.setProgram(posterProgram_);
        // An argument list, never a shell: the path is handed over as it is.
        process.setArguments({QStringLiteral("-i"), path, QStringLiteral("-o"), job->output, QStringLiteral("-s"),
                              QString::number(posterSide), QStringLiteral("-t"), QStringLiteral("00:00:01")});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        connect(&process, &QProcess::finished, this, [this, raw](int exitCode, QProcess::ExitStatus status) {
            finishPoster(raw, status == QProcess::NormalExit && exitCode == 0);
        });
        connect(&process, &QProcess::errorOccurred, this, [this, raw](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) finishPoster(raw, false);
        });
        job->timeout = scheduler_.after(posterTimeout, [raw] {
            qCWarning(lcThumbnails) << "The video thumbnailer took too long; stopped";
            raw->process->kill();
        });
        posterJobs_.push_back(std::move(job));
        process.start();
    }
}

void TrayThumbnails::finishPoster(PosterJob* job, bool succeeded)
{
    const auto found =
        std::find_if(posterJobs_.begin(), posterJobs_.end(), [job](const auto& held) { return held.get() == job; });
    if (found == posterJobs_.end()) return;
    std::unique_ptr<PosterJob> owned = std::move(*found);
    posterJobs_.erase(found);
    owned->timeout.cancel();

    const QString path = owned->path;
    const QString output = owned->output;
    owned->process->disconnect(this);
    owned->process->deleteLater();

    if (!succeeded) {
        QFile::remove(output);
        scheduler_.later([self = QPointer(this), path] {
            if (self) self->finish(path, {});
        });
    } else {
        workers_.start([this, path, output] {
            std::optional<QByteArray> bytes = LocalFile::readRegular(output, kMaxPosterFileBytes);
            QFile::remove(output);
            const QImage image = bytes ? decodeBytes(std::move(*bytes), posterSide) : QImage();
            QMetaObject::invokeMethod(
                this, [this, path, image] { finish(path, image); }, Qt::QueuedConnection);
        });
    }
    runNextPoster();
}

void TrayThumbnails::finish(const QString& path, const QImage& image)
{
    std::optional<QImage> result;
    if (!image.isNull()) {
        cache_.insert(path, new QImage(image), costOf(image));
        result = image;
    }
    const std::vector<Waiter> waiters = waiting_.take(path);
    if (result) emit thumbnailReady(path);
    for (const Waiter& waiter : waiters) {
        if ((!waiter.guarded || waiter.context) && waiter.done) waiter.done(result);
    }
}
