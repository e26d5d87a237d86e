#include "app/SingleInstance.h"

#include "app/AppBus.h"
#include "app/AppLog.h"

SingleInstance::SingleInstance(AppBus& bus, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , scheduler_(scheduler)
{
}

void SingleInstance::enter(const QStringList& arguments, bool isRelaunch, std::function<void()> launch)
{
    launch_ = std::move(launch);
    switch (bus_.claim(isRelaunch)) {
    case AppBus::Claim::owner: launchNow(); return;
    case AppBus::Claim::unavailable: runAlone(isRelaunch); return;
    case AppBus::Claim::taken:
        qCInfo(lcApp) << "Lumeva is already running: handing this launch over";
        bus_.forwardLaunch(arguments, [this](bool delivered) { exit(delivered ? 0 : 1); });
        return;
    case AppBus::Claim::queued:
        qCInfo(lcApp) << "waiting for the previous instance to quit";
        connect(&bus_, &AppBus::nameAcquired, this, [this] {
            waitTask_.cancel();
            launchNow();
        });
        waitTask_ = scheduler_.after(relaunchPatience, [this] {
            qCWarning(lcApp) << "the previous instance did not quit; this launch ends";
            bus_.release();
            exit(1);
        });
        return;
    }
}

void SingleInstance::runAlone(bool isRelaunch)
{
    qCInfo(lcApp) << "no session bus: Lumeva runs alone, without the single-instance and open-settings channels";
    if (!isRelaunch) {
        launchNow();
        return;
    }
    waitTask_ = scheduler_.after(relaunchDelay, [this] { launchNow(); });
}

void SingleInstance::launchNow()
{
    if (launched_) return;
    launched_ = true;
    if (launch_) launch_();
}

void SingleInstance::exit(int code)
{
    if (onExit) onExit(code);
}
