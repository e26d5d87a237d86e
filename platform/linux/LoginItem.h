#pragma once

#include <QString>

#include <optional>

// Starting the app when the user logs in, as an XDG autostart desktop entry "lumeva.desktop"
// in the autostart folder. The item is enabled when the entry exists and is not hidden.
class LoginItem final {
public:
    // `executable` is what the entry starts; the running program by default.
    explicit LoginItem(QString autostartFolder, QString executable = {});

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart without that variable.
    static QString standardFolder();

    QString entryPath() const;
    bool isEnabled() const;

    // Each returns the failure's message, or nothing when it succeeded.
    [[nodiscard]] std::optional<QString> registerItem() const;
    [[nodiscard]] std::optional<QString> unregisterItem() const;

private:
    QString folder_;
    QString executable_;
};
