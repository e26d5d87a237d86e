#pragma once

#include <QString>

#include <memory>
#include <optional>

// Starting the app when the user logs in. The item is enabled while the desktop would start
// the app at the next login.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    // Each returns the failure's message, or nothing when it succeeded.
    [[nodiscard]] virtual std::optional<QString> registerItem() const = 0;
    [[nodiscard]] virtual std::optional<QString> unregisterItem() const = 0;

    // The user's own: an autostart entry in the desktop's autostart folder.
    static std::unique_ptr<LoginItem> create();
};
