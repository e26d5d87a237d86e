#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A real window manager (openbox) on a test's private X display, for tests where windows are
// framed, activated and focused as on a desktop and activation is asked of it as programs ask.
// The constructor returns once it has started up; destroying it stops it.
class PrivateWindowManager final {
public:
    explicit PrivateWindowManager(const QByteArray& displayName);
    ~PrivateWindowManager();
    PrivateWindowManager(const PrivateWindowManager&) = delete;
    PrivateWindowManager& operator=(const PrivateWindowManager&) = delete;

    bool isRunning() const { return error_.isEmpty(); }
    // Why it did not start; empty when it runs.
    QString error() const { return error_; }
    // Stops the window manager where it is, and lets it go on: what programs ask of it meanwhile
    // waits, as it waits on a loaded desktop.
    void pause();
    void resume();
    // Returns once the window manager has handled what it was asked before the call and what
    // that set off (the focus it gave, the stacking it changed): two requests of a window's
    // frame extents, each answered in turn. False when it does not answer.
    [[nodiscard]] bool settle();

private:
    QByteArray displayName_;
    QProcess openbox_;
    QString error_;
};
