#pragma once

#include "agents/AgentPermissionRequest.h"
#include "foundation/Scheduler.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FileWatch;

// The island's side of Claude Code's permission hook. The hook is a small script in the user's
// home folder registered in Claude Code's settings; for each permission prompt it drops a
// request file into the request folder and waits for a decision file, which it prints back to
// the agent. This service installs and removes the hook, watches the folder, keeps the open
// requests (`pending`, oldest first) and writes the user's answers.
class AgentPermissionService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AgentPermissionRequest> pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(std::optional<QString> installError READ installError NOTIFY installErrorChanged)

public:
    // Where the hook's files are: the home folder (the script below ~/.config/lumeva, Claude
    // Code's ~/.claude/settings.json) and the request folder. Empty paths touch no file.
    struct Paths {
        QString home;
        QString requestFolder;
    };

    static constexpr const char* hookMarker = "# lumeva-permission-hook";
    static constexpr int pollCount = 150;       // the script's polls, 0.2 s apart
    static constexpr double openFor = 30;       // a request older than this is not shown
    static constexpr double keptFor = 90;       // leftovers older than this are deleted
    static constexpr double sweepInterval = 5;  // while files are in the folder
    static constexpr qint64 maxRequestSize = 1024 * 1024;

    explicit AgentPermissionService(Scheduler& scheduler, Paths paths = {}, QObject* parent = nullptr);
    ~AgentPermissionService() override;

    // The request folder of the desktop's data folder ($XDG_DATA_HOME/Lumeva/permissions).
    static QString defaultRequestFolder();

    const QList<AgentPermissionRequest>& pending() const { return pending_; }
    void setPending(QList<AgentPermissionRequest> pending);
    // The request the island shows: the oldest pending one.
    std::optional<AgentPermissionRequest> current() const;
    // The message of the last failed hook installation or removal, or of a request folder that
    // can't be used.
    const std::optional<QString>& installError() const { return installError_; }
    void setInstallError(std::optional<QString> error);

    // Creates the request folder, watches it and reads what is there.
    void start();
    // Stops watching and forgets the pending requests.
    void stop();
    bool isRunning() const { return running_; }
    bool isSweeping() const { return sweepTask_.isActive(); }

    // Answers `request` (a decision file the script prints) and takes it out of `pending`. When
    // the decision file can't be written the request stays pending, the failure is logged and
    // false comes back.
    bool decide(const AgentPermissionRequest& request, bool allow);

    // Whether Claude Code's settings hold our entry and the script is the one we'd write.
    bool isHookInstalled() const;
    void installHook();
    void uninstallHook();

    // The decision file's content that the hook prints back to the agent.
    static QByteArray decisionDocument(bool allow);
    // The hook script for a request folder and the app's process name; none when either can't
    // be put in a script safely (a line break).
    static std::optional<QString> hookScript(const QString& requestFolder, const QString& processName,
                                             int polls = pollCount);
    // The settings object with our entry for `scriptPath` added (after removing any earlier
    // one), or with it removed.
    static QJsonObject withHook(QJsonObject settings, const QString& scriptPath);
    static QJsonObject withoutHook(QJsonObject settings);
    static bool hasHook(const QJsonObject& settings);
    // `text` between single quotes for the shell.
    static QString shellQuoted(const QString& text);
    // The name this process runs under (what pgrep matches).
    static QString processName();

    QString scriptPath() const;
    QString settingsPath() const;
    const QString& requestFolder() const { return paths_.requestFolder; }
    // Reads the folder now (also run by every folder event and sweep tick).
    void scan();

signals:
    // Once for every request read for the first time, before `pending` holds it.
    void requestArrived(const AgentPermissionRequest& request);
    void pendingChanged(const QList<AgentPermissionRequest>& pending);
    void installErrorChanged(const std::optional<QString>& installError);

private:
    // Why the request folder can't be used, or none. Creates it (0700) when missing.
    std::optional<QString> prepareFolder() const;
    void updateSweep(bool filesPresent);
    // The watch on the request folder: its id, or -1 with errno set.
    int watchRequestFolder();
    // Puts the decision file for request `id` in place whole; why not, when it can't.
    std::optional<QString> writeDecision(const QString& id, bool allow) const;

    Scheduler& scheduler_;  // the sweep timer runs on it
    Paths paths_;
    QList<AgentPermissionRequest> pending_;
    std::optional<QString> installError_;
    bool running_ = false;
    std::unique_ptr<FileWatch> watcher_;
    TaskHandle sweepTask_;
};
