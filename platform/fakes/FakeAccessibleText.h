#pragma once

#include "platform/AccessibleText.h"

// A field the test describes; counts the questions asked of it.
class FakeAccessibleText final : public AccessibleText {
public:
    void setTracking(bool on) override { tracking = on; }
    std::optional<QString> focusedFieldApp() override
    {
        ++lookups;
        return app;
    }
    bool insert(const QString& text) override
    {
        if (!app || !accepts) return false;
        inserted.append(text);
        return true;
    }
    // The focus moves to a field of `to` (none: to no field), announced while followed.
    void moveFocus(std::optional<QString> to)
    {
        app = std::move(to);
        if (tracking && onFocusChanged) onFocusChanged();
    }

    std::optional<QString> app;
    bool accepts = true;
    bool tracking = false;
    int lookups = 0;
    QStringList inserted;
};
