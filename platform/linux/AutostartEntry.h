#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

#include <optional>

// Starting the app when the user logs in, as an XDG autostart desktop entry "lumeva.desktop"
// in the autostart folder. The item is enabled when the entry exists and is not hidden. The
// entry starts the installed program where there is one, so that it outlives the build it was
// switched on from; registering again rewrites it.
class AutostartEntry final : public LoginItem {
public:
    // `executable` is the running program (by default this process's). `dataFolders` are where
    // installed desktop entries are looked for, in order (by default $XDG_DATA_HOME, then each
    // of $XDG_DATA_DIRS).
    explicit AutostartEntry(QString autostartFolder, QString executable = {},
                            std::optional<QStringList> dataFolders = std::nullopt);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart without that variable.
    static QString standardFolder();

    QString entryPath() const;
    bool isEnabled() const override;
    // What the entry starts: the running program when it is an installed one (the desktop entry
    // of its own prefix, in share/applications beside its bin folder, names it); else the
    // program the first installed desktop entry of the data folders names, when that is an
    // executable file; else the running program (a build never installed).
    QString program() const;

    std::optional<QString> registerItem() const override;
    std::optional<QString> unregisterItem() const override;

private:
    QString folder_;
    QString executable_;
    QStringList dataFolders_;
};
