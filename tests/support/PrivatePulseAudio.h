#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A PulseAudio server of the test's own: one null output (two channels at normal volume, the
// default), its socket and runtime files in a temporary folder. Making it points this process's
// PULSE_SERVER at it, so make it before any PulseAudio client; destroying it stops the server
// and restores the variable. It runs as root too (the daemon only warns about that).
class PrivatePulseAudio final {
public:
    static constexpr const char* kSinkName = "test_output";
    static constexpr const char* kSinkDescription = "Test output";

    PrivatePulseAudio();
    ~PrivatePulseAudio();
    PrivatePulseAudio(const PrivatePulseAudio&) = delete;
    PrivatePulseAudio& operator=(const PrivatePulseAudio&) = delete;

    bool isRunning() const { return server_.state() != QProcess::NotRunning; }
    // Why the server did not start or a pactl call failed; empty when all went well.
    QString error() const { return error_; }

    // Starts the server again after stop(), fresh: the output back at normal volume, unmuted.
    // False (the reason in error()) when it does not answer.
    bool start();
    void stop();

    // Runs pactl against this server and returns what it printed, or nothing when it failed.
    std::optional<QString> pactl(const QStringList& arguments);

private:
    QProcessEnvironment environment() const;

    QTemporaryDir folder_;
    QProcess server_;
    QString address_;
    QString error_;
    std::optional<QByteArray> previousServer_;
};
