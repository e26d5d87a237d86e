#pragma once

#include "foundation/Scheduler.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProcess;
class QTemporaryDir;

// The tray's pictures of image files, screenshots and recordings, made once per path and kept
// for the process (the cards and the drag images share them). Stills are decoded on a worker,
// at most `maxStillSide` pixels on their longer side and turned upright by their orientation
// tag; recordings get a poster frame at one second from the video thumbnailer, run as a child
// process, when it is installed. A picture that cannot be made is not remembered, so the next
// load tries again. Everything but the decoding runs on the thread the object lives on.
class TrayThumbnails final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QImage>&)>;

    static constexpr int maxStillSide = 320;
    static constexpr int posterSide = 640;
    // How long the thumbnailer may take for one poster before it is killed.
    static constexpr double posterTimeout = 15;
    // How much the cache holds, in bytes of pixels; the least recently used pictures go first.
    static constexpr qsizetype cacheBytes = 48 * 1024 * 1024;

    explicit TrayThumbnails(Scheduler& scheduler, QObject* parent = nullptr);
    ~TrayThumbnails() override;

    // The remembered picture of a path, if any.
    std::optional<QImage> cached(const QString& path) const;
    // Lets go of every remembered picture, while no card shows them; the next load of a path
    // makes its picture again. Loads under way go on and remember theirs.
    void forget() { cache_.clear(); }

    // The picture of `path`: from the cache at once (before this returns), else made and then
    // handed to `done` on this object's thread on a later turn, or none when it cannot be made.
    // `done` is not called once `context` (when given) is gone. Loads of one path share one
    // decode.
    void load(const QString& path, QObject* context, Done done);
    // Whether a load of `path` is under way.
    bool isLoading(const QString& path) const { return waiting_.contains(path); }

    // Paths with these extensions (lower case) are videos: "mov", "mp4", "m4v", "webm".
    static bool isVideo(const QString& path);

    // The video thumbnailer's program; found on PATH unless set (empty: none, so recordings
    // keep their placeholder).
    QString posterProgram() const { return posterProgram_; }
    void setPosterProgram(const QString& program) { posterProgram_ = program; }
    static QString installedPosterProgram();

    // Decodes a still as the worker does: upright, at most `maxSide` pixels on its longer side;
    // a null image when the file cannot be decoded.
    static QImage decodeStill(const QString& path, int maxSide);

signals:
    // A picture was made and remembered.
    void thumbnailReady(const QString& path);

private:
    struct Waiter {
        QPointer<QObject> context;
        bool guarded = false;
        Done done;
    };
    struct PosterJob;

    void decodeOnWorker(const QString& path);
    void startPoster(const QString& path);
    void runNextPoster();
    void finishPoster(PosterJob* job, bool succeeded);
    void finish(const QString& path, const QImage& image);

    Scheduler& scheduler_;
    QString posterProgram_;
    QCache<QString, QImage> cache_;
    QHash<QString, std::vector<Waiter>> waiting_;
    QThreadPool workers_;
    std::unique_ptr<QTemporaryDir> posterFolder_;
    std::vector<QString> posterQueue_;
    std::vector<std::unique_ptr<PosterJob>> posterJobs_;
};
