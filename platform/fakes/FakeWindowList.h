#pragma once

#include "platform/WindowList.h"

// A desktop whose windows the test opens, renames and closes.
class FakeWindowList final : public WindowList {
public:
    using WindowList::WindowList;
    bool isAvailable() const override { return true; }
    QList<ListedWindow> windows() const override { return windows_; }

    // Opens a window and answers its id.
    std::uint32_t open(const QString& wmClass, const QString& title, qint32 pid = 0)
    {
        const std::uint32_t id = nextId_++;
        windows_.append({id, {wmClass, wmClass.toLower(), pid}, title});
        emit windowsChanged();
        return id;
    }
    void retitle(std::uint32_t id, const QString& title)
    {
        for (ListedWindow& window : windows_) {
            if (window.id == id) window.title = title;
        }
        emit windowsChanged();
    }
    void close(std::uint32_t id)
    {
        windows_.removeIf([id](const ListedWindow& window) { return window.id == id; });
        emit windowsChanged();
    }

private:
    QList<ListedWindow> windows_;
    std::uint32_t nextId_ = 1;
};
