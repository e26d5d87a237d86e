#pragma once

#include "foundation/Scheduler.h"

#include <QObject>
#include <QStringList>

#include <functional>

class AppBus;

// Lets one instance of the app run in a session. A launch becomes the running instance, or
// hands its arguments to the instance already running and ends. The app's own relaunch waits
// in line until the instance it replaces has quit. Without a session bus the app runs alone.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // Without a session bus a relaunch waits this long for the previous instance to quit.
    static constexpr double relaunchDelay = 1.2;
    // How long a relaunch waits in line for the previous instance before giving up.
    static constexpr double relaunchPatience = 10.0;

    SingleInstance(AppBus& bus, Scheduler& scheduler, QObject* parent = nullptr);

    // Runs `launch` once this process is the running instance, or hands `arguments` to the
    // running one. `isRelaunch` marks the app's own relaunch.
    void enter(const QStringList& arguments, bool isRelaunch, std::function<void()> launch);

    // This process should end, with this exit code: 0 once the running instance took the
    // launch, 1 when it did not or when a relaunch waited in vain.
    std::function<void(int exitCode)> onExit;

    bool hasLaunched() const { return launched_; }

private:
    void runAlone(bool isRelaunch);
    void launchNow();
    void exit(int code);

    AppBus& bus_;
    Scheduler& scheduler_;
    std::function<void()> launch_;
    bool launched_ = false;
    TaskHandle waitTask_;
};
