#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// An X server of the test's own (Xvfb, one 1440 × 900 screen, with XInput, XFixes and XTest),
// for tests where real X11 input is the point. It does not touch $DISPLAY: clients connect to
// displayName(). Destroying it stops the server.
class PrivateXServer final {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return error_.isEmpty(); }
    // Why the server did not start; empty when it runs.
    QString error() const { return error_; }
    // ":N", for xcb_connect and the DISPLAY of child processes.
    QByteArray displayName() const { return displayName_; }

    // Stops the server now, as a display that goes away would.
    void stop();

private:
    QProcess server_;
    QByteArray displayName_;
    QString error_;
};
