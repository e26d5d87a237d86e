#pragma once

#include "foundation/Clock.h"
#include "platform/WindowCapturer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Small pictures of browser tabs for the tab carousel: the browser's largest window is taken
// after each tab reading, at most every 1.2 s, and kept under the URL of the tab that was
// active, at most 60 pictures. Past 60 the picture stored longest ago goes, of a page no open tab
// shows where there is one: an open tab keeps its picture. Each stored picture raises `version`.
class TabThumbnailProvider final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
public:
    static constexpr double kSpacing = 1.2;
    static constexpr int kWidth = 320;
    static constexpr int kMostEntries = 60;

    // The URL of the tab active now, asked when a picture arrives: a picture is kept only when
    // it is still the URL it was taken for.
    using ActiveURL = std::function<std::optional<QString>()>;
    // Whether a tab still open shows the page at a URL.
    using OpenTab = std::function<bool(const QString& url)>;

    TabThumbnailProvider(WindowCapturer& capturer, const Clock& clock, ActiveURL activeURL, OpenTab openTab = {},
                         QObject* parent = nullptr);

    int version() const { return version_; }
    void captureActiveTab(qint32 processID, const std::optional<QString>& url);
    std::optional<QImage> thumbnail(const std::optional<QString>& url) const;
    int count() const { return static_cast<int>(cache_.size()); }

    // The window to take: the largest on-screen window of the process wider than 300 and
    // taller than 200 points (the first of equal ones).
    static std::optional<CapturableWindow> chooseWindow(const QList<CapturableWindow>& windows, qint32 processID);
    // 320 pixels wide, the height in proportion, at least 1.
    static QSize pictureSize(const QRectF& frame);

signals:
    void versionChanged(int version);

private:
    void store(const QString& url, QImage image);

    WindowCapturer& capturer_;
    const Clock& clock_;
    ActiveURL activeURL_;
    OpenTab openTab_;
    std::optional<double> lastCapture_;
    QHash<QString, QImage> cache_;
    // The URLs of `cache_`, the one stored last at the end.
    QList<QString> stored_;
    int version_ = 0;
};
