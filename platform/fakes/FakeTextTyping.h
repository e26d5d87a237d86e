#pragma once

#include "platform/TextTyping.h"

// Records what would have been typed.
class FakeTextTyping final : public TextTyping {
public:
    bool isAvailable() const override { return available; }
    bool type(const QString& text) override
    {
        if (!available) return false;
        typed.append(text);
        return true;
    }
    bool available = true;
    QStringList typed;
};
