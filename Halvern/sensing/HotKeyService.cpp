#include "sensing/HotKeyService.h"

HotKeyService::HotKeyService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void HotKeyService::start() { running_ = true; }

void HotKeyService::stop() { running_ = false; }
