#pragma once

#include "skins/BrowserController.h"

#include <QHash>
#include <QList>
#include <QString>

// The address of each tab of the browser windows read, from when the tab was last in front: a
// window's accessibility tree tells only the address of its tab in front. A tab's address is kept
// for as long as the tab lives, whichever window or browser process comes to the front meanwhile:
// reading a window forgets only that window's closed tabs. The windows read longest ago are let
// go past `kMostWindows`.
class TabAddresses final {
public:
    static constexpr int kMostWindows = 32;

    // Gives the tabs of `state` that show no address the one they had in front, keeps the address
    // of the tab in front, and forgets the tabs of the window that are gone. Tabs read by script
    // (without a key) take nothing.
    void fill(BrowserState& state);
    // Whether a tab kept here has the address `url`.
    bool holds(const QString& url) const;

private:
    struct Window {
        QString key;
        QHash<QString, QString> tabs;
    };
    // The window read last at the end.
    QList<Window> windows_;
};
