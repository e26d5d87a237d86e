#include "sensing/HotKeyService.h"

#include "foundation/Scheduler.h"
#include "sensing/KeyNames.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHotKey, "com.ardwent.halvern.hotkey")

HotKeyService::HotKeyService(Scheduler& scheduler, HotKeyGrab* grab, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , grab_(grab)
{
}

void HotKeyService::start()
{
    if (running_) return;
    running_ = true;
    if (!grab_) return;
    connect(grab_, &HotKeyGrab::pressed, this, &HotKeyService::handlePress);
    const bool registered = grab_->grab(kTranscribeId, kTranscribeKey);
    qCInfo(lcHotKey, "register %s status=%s", qPrintable(KeyNames::transcribe()), registered ? "ok" : "refused");
}

void HotKeyService::stop()
{
    if (!running_) return;
    running_ = false;
    if (!grab_) return;
    grab_->ungrab(kTranscribeId);
    grab_->ungrab(kTrayId);
    disconnect(grab_, nullptr, this, nullptr);
}

void HotKeyService::handlePress(int id)
{
    void (HotKeyService::*pressed)() = nullptr;
    if (id == kTranscribeId) pressed = &HotKeyService::transcribeHotKeyPressed;
    if (id == kTrayId) pressed = &HotKeyService::trayHotKeyPressed;
    if (!pressed) return;
    qCInfo(lcHotKey, "hotkey fired id=%d", id);
    scheduler_.later([self = QPointer<HotKeyService>(this), pressed] {
        if (self) emit(self->*pressed)();
    });
}
