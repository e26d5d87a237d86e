#pragma once

#include "platform/CapsLockSource.h"
#include "sensing/OnOffMonitor.h"

// Reports every change of the keyboard's Caps Lock.
class CapsLockMonitor final : public OnOffMonitor {
public:
    explicit CapsLockMonitor(CapsLockSource* source, QObject* parent = nullptr)
        : OnOffMonitor(source, parent)
    {
    }
};
