#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <list>
#include <optional>

class PrivateSessionBus;

// KWin's Wayland compositor (kwin_wayland, without XWayland) nested in a window at the top left
// of the test's X server, on the test's session bus, with a home and a runtime folder of its
// own; it hosts KDE's global shortcut service on that bus. Its keyboard is the X server's: keys
// pressed there with XTest while the pointer lies over its window reach the Wayland window in
// front. Wayland-native windows are GTK's, run with python3-gi. Destroying it stops everything
// it started.
class NestedKWin final {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 700;

    // Its window on `hostDisplay`, its services on `bus`, which must outlive it.
    NestedKWin(const QByteArray& hostDisplay, const PrivateSessionBus& bus);
    ~NestedKWin();
    NestedKWin(const NestedKWin&) = delete;
    NestedKWin& operator=(const NestedKWin&) = delete;

    bool isRunning() const { return error_.isEmpty(); }
    // Why it does not run; empty when it does. missing() tells a program that is not installed
    // (the test is then skipped) from one that failed.
    QString error() const { return error_; }
    bool missing() const { return missing_; }

    // Opens a Wayland-native window titled `title` (its app id "lumeva-test-window"), full
    // screen or not; the failure, or none once the window is shown, which puts it in front.
    std::optional<QString> openWindow(const QString& title, bool fullScreen = false);
    // The process of the last window opened.
    qint64 windowProcess() const;

private:
    bool waitForScripting(int timeoutMs) const;

    QTemporaryDir home_;
    const PrivateSessionBus& bus_;
    QProcessEnvironment environment_;
    QProcess kwin_;
    std::list<QProcess> windows_;
    QString error_;
    bool missing_ = false;
};
