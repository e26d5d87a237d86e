#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// A window as the capturer sees it.
struct CapturableWindow {
    std::uint32_t id = 0;
    qint32 processID = 0;
    bool onScreen = false;
    QRectF frame;  // in points

    friend bool operator==(const CapturableWindow&, const CapturableWindow&) = default;
};

// Takes pictures of other programs' windows. Answers come on a later turn, while `context` exists.
class WindowCapturer : public QObject {
    Q_OBJECT
public:
    using Windows = std::function<void(std::optional<QList<CapturableWindow>>)>;
    using Picture = std::function<void(std::optional<QImage>)>;

    using QObject::QObject;
    ~WindowCapturer() override = default;

    // Whether pictures may be taken; never asks the user.
    virtual bool isAllowed() const = 0;
    // The windows on screen; none on failure.
    virtual void windows(QObject* context, Windows done) = 0;
    // A picture of `window` alone at `size` pixels; none on failure.
    virtual void capture(std::uint32_t window, QSize size, QObject* context, Picture done) = 0;

    // The X display's windows, or the unavailable answer without one (a Wayland session).
    static std::unique_ptr<WindowCapturer> create();
};

// This desktop does not let one program take pictures of another's windows: not allowed.
class UnavailableWindowCapturer final : public WindowCapturer {
    Q_OBJECT
public:
    using WindowCapturer::WindowCapturer;
    bool isAllowed() const override { return false; }
    void windows(QObject*, Windows) override {}
    void capture(std::uint32_t, QSize, QObject*, Picture) override {}
};
