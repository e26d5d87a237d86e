#pragma once

#include "foundation/SettingsStore.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

// Reports app events (install, launch, crash, e-mail sign-up) to the product's web service,
// keyed by an anonymous installation identifier: one fire-and-forget POST each, its answer and
// its errors ignored, nothing retried.
class CheckInService final {
public:
    // Where reports go. Without a network or a usable base address nothing is sent, as in
    // development and CI builds.
    struct Sending {
        QNetworkAccessManager* network = nullptr;
        QString baseURL;  // the web service's base, as its setting holds it
    };
    static constexpr int transferTimeoutMs = 10'000;

    // Reads the installation identifier from `settings`, or makes and stores a new one.
    explicit CheckInService(SettingsStore& settings);
    CheckInService(SettingsStore& settings, Sending sending);

    // The installation identifier: an upper-case UUID.
    const QString& deviceID() const { return deviceID_; }
    // Whether this process created the identifier.
    bool isFirstRun() const { return isFirstRun_; }

    // Reports the launch (and an install or a crash before it) and marks the run as not yet
    // ended cleanly. Called once per process, after start-up.
    void appLaunched();
    // Marks the run as ended cleanly; called when the app terminates normally.
    void recordCleanExit();
    // Sends one report.
    void post(const QString& event, const std::optional<QString>& email = std::nullopt);

    // The events of a launch, in order: "install" on a first run, "crash" after a run that did
    // not end cleanly (nothing known counts as clean), then "launch".
    static QStringList launchEvents(bool isFirstRun, std::optional<bool> previousRunEndedCleanly);
    // The body of one report.
    static QJsonObject reportBody(const QString& deviceID, const QString& event, const QString& appVersion,
                                  const std::optional<QString>& email);
    // The application version, or "dev" when it has none.
    static QString appVersion();

private:
    SettingsStore& settings_;
    Sending sending_;
    QString deviceID_;
    bool isFirstRun_ = false;
};
