#include "skins/TabThumbnailProvider.h"

#include <QMetaObject>

#include <algorithm>

TabThumbnailProvider::TabThumbnailProvider(WindowCapturer& capturer, const Clock& clock, ActiveURL activeURL,
                                           OpenTab openTab, QObject* parent)
    : QObject(parent)
    , capturer_(capturer)
    , clock_(clock)
    , activeURL_(std::move(activeURL))
    , openTab_(std::move(openTab))
{
}

std::optional<CapturableWindow> TabThumbnailProvider::chooseWindow(const QList<CapturableWindow>& windows,
                                                                   qint32 processID)
{
    std::optional<CapturableWindow> best;
    for (const CapturableWindow& window : windows) {
        if (window.processID != processID || !window.onScreen) continue;
        if (!(window.frame.width() > 300) || !(window.frame.height() > 200)) continue;
        const double area = window.frame.width() * window.frame.height();
        if (!best || area > best->frame.width() * best->frame.height()) best = window;
    }
    return best;
}

QSize TabThumbnailProvider::pictureSize(const QRectF& frame)
{
    const double height = frame.width() > 0 ? frame.height() * kWidth / frame.width() : 1;
    return {kWidth, std::max(1, static_cast<int>(std::min(height, 100000.0)))};
}

void TabThumbnailProvider::captureActiveTab(qint32 processID, const std::optional<QString>& url)
{
    if (!url || url->isEmpty()) return;
    // Without the permission nothing is taken and nothing is asked: the cards show placeholders.
    if (!capturer_.isAllowed() || processID < 1) return;
    const double now = clock_.continuous();
    if (lastCapture_ && now - *lastCapture_ <= kSpacing) return;
    lastCapture_ = now;
    const QString takenFor = *url;
    capturer_.windows(this, [this, processID, takenFor](std::optional<QList<CapturableWindow>> windows) {
        if (!windows) return;
        const std::optional<CapturableWindow> window = chooseWindow(*windows, processID);
        if (!window) return;
        capturer_.capture(window->id, pictureSize(window->frame), this, [this, takenFor](std::optional<QImage> image) {
            if (!image || image->isNull()) return;
            // The tab changed while the picture was taken: it shows another page.
            if (activeURL_ && activeURL_() != takenFor) return;
            store(takenFor, std::move(*image));
        });
    });
}

void TabThumbnailProvider::store(const QString& url, QImage image)
{
    cache_.insert(url, std::move(image));
    stored_.removeOne(url);
    stored_.append(url);
    if (cache_.size() > kMostEntries) {
        // The last of `stored_` is the picture just stored, which stays.
        const auto others = stored_.begin() + (stored_.size() - 1);
        auto gone = std::find_if(stored_.begin(), others,
                                 [this](const QString& stored) { return !openTab_ || !openTab_(stored); });
        if (gone == others) gone = stored_.begin();
        cache_.remove(*gone);
        stored_.erase(gone);
    }
    ++version_;
    emit versionChanged(version_);
}

std::optional<QImage> TabThumbnailProvider::thumbnail(const std::optional<QString>& url) const
{
    if (!url) return std::nullopt;
    const auto found = cache_.constFind(*url);
    return found == cache_.cend() ? std::nullopt : std::optional(*found);
}
