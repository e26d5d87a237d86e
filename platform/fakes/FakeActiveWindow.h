#pragma once

#include "platform/ActiveWindow.h"

// A desktop whose front window the test chooses; it counts the coverage queries.
class FakeActiveWindow final : public ActiveWindow {
public:
    using ActiveWindow::ActiveWindow;
    bool isAvailable() const override { return true; }
    std::optional<WindowIdentity> identity() const override { return identity_; }
    std::optional<QString> title() const override { return title_; }
    std::optional<std::uint32_t> windowID() const override { return identity_ ? window_ : std::nullopt; }
    bool frontWindowCoversAScreen() override
    {
        ++coverageQueries;
        return covers_;
    }

    // Brings a window of this identity and title to the front.
    void activate(std::optional<WindowIdentity> identity, std::optional<QString> title = std::nullopt,
                  std::optional<std::uint32_t> window = 1)
    {
        identity_ = std::move(identity);
        title_ = std::move(title);
        window_ = window;
        emit activeWindowChanged();
        emit coverageMayHaveChanged();
    }
    void retitle(std::optional<QString> title)
    {
        title_ = std::move(title);
        emit titleChanged();
    }
    void setCovers(bool covers)
    {
        covers_ = covers;
        emit coverageMayHaveChanged();
    }
    void setFullScreen(bool fullScreen)
    {
        fullScreen_ = fullScreen;
        emit coverageMayHaveChanged();
    }
    bool frontWindowIsFullScreen() override { return fullScreen_; }
    void switchDesktop() { emit currentDesktopChanged(); }

    int coverageQueries = 0;

private:
    std::optional<WindowIdentity> identity_;
    std::optional<QString> title_;
    std::optional<std::uint32_t> window_;
    bool covers_ = false;
    bool fullScreen_ = false;
};
