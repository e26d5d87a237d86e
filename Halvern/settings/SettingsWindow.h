#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPages.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppModel;
class QScrollArea;
class QVBoxLayout;
class SettingsButton;
class SettingsIconTile;
class SettingsSidebar;
class SettingsText;

// The settings window, "Lumeva Settings": the sidebar with its search on the left, and on the
// right the selected page's header over its cards in a scroll view. It is 720 × 800, or
// shorter on a screen that has less room (the scroll view takes the difference).
//
// Only the selected page is built, and only while the window is shown: choosing another page
// or closing the window discards the page's view, so nothing of a page runs while it is not
// on screen.
//
// The window follows the model's pending page: when it is shown, and on every later change
// while it is shown, it takes the pending page name, clears it, and moves to that page when
// the name is one it knows (current or older); an unknown name is dropped and the selection
// stays.
//
// Tab and Backtab move through every control in reading order: the sidebar top to bottom,
// then the page header and the page's rows.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    // What builds a page's view: buildSettingsPage, or a stand-in of a test's.
    using PageFactory = std::function<QWidget*(SettingsPage, SettingsContext&)>;

    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);
    SettingsWindow(AppModel& model, PageFactory pages, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsPage selection() const { return selection_; }
    void select(SettingsPage page);

    SettingsSidebar* sidebar() const { return sidebar_; }
    // The selected page's view while it is built; null before the window is shown, after it
    // is closed, and for a page without content.
    QWidget* pageView() const { return page_; }
    // The header's "Preview" button; null on pages without a preview.
    SettingsButton* previewButton() const { return preview_; }
    QScrollArea* scrollArea() const { return scroll_; }
    SettingsText* headerTitle() const { return title_; }
    // The line under the header's subtitle that says the settings couldn't be saved; hidden
    // while they can be.
    SettingsText* saveError() const { return saveError_; }
    // Every control Tab reaches, in the order it reaches them.
    std::vector<QWidget*> tabChain() const;

    static constexpr int kWidth = 720;
    static constexpr int kHeight = 800;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void takePendingPage();
    void showHeader();
    void buildPage();
    void discardPage();
    void fitToScreen();
    void showSaveError();

    AppModel& model_;
    SettingsContext context_;
    PageFactory pages_;
    QObject* styleKeeper_;
    SettingsPage selection_ = SettingsPage::general;
    SettingsSidebar* sidebar_;
    SettingsIconTile* tile_;
    SettingsText* title_;
    SettingsText* subtitle_;
    SettingsText* saveError_;
    SettingsButton* preview_ = nullptr;
    QWidget* header_;
    QScrollArea* scroll_;
    QVBoxLayout* content_;
    QWidget* page_ = nullptr;
};
