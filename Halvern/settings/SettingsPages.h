#pragma once

// How a page of the settings window is built.
//
// A page is a function that builds the page's view from the app's model and settings:
//
//     QWidget* buildGeneralPage(SettingsContext& context);
//
// The window calls it each time the page is selected and deletes the view when another page
// is selected or the window closes, so a page keeps no state of its own beyond its view, and
// a timer or watch a page needs lives and dies with that view. The view is a
// `SettingsPageBody` holding the page's cards; the window puts it in its scroll view below
// the page header. Controls are made from the blocks (SettingsBlocks.h) with bindings to
// `AppSettings` (bindSetting), so every change is stored at once.
//
// To add a page: define its function (declared below) in the page's own source file, and
// replace the page's `return nullptr;` in buildSettingsPage (SettingsPages.cpp) with a call
// to it. Until then the page shows its header and no content.

#include "settings/SettingsPage.h"

#include <QWidget>

#include <initializer_list>

class AppModel;
class AppSettings;
class QVBoxLayout;

// What a page is built from: the app's model (its services, previews, the open-settings
// path) and the preferences.
struct SettingsContext {
    AppModel& model;
    AppSettings& settings;
};

// A page's view: its cards stacked 22 apart, leading-aligned, full width.
class SettingsPageBody final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPageBody(std::initializer_list<QWidget*> cards = {}, QWidget* parent = nullptr);

    void addCard(QWidget* card);
    static constexpr int kCardSpacing = 22;

private:
    QVBoxLayout* cards_;
};

// The view of `page`, or null for a page that has no content yet.
QWidget* buildSettingsPage(SettingsPage page, SettingsContext& context);

// The pages, one function each.
QWidget* buildGeneralPage(SettingsContext& context);
QWidget* buildPermissionsPage(SettingsContext& context);
QWidget* buildSystemHUDPage(SettingsContext& context);
QWidget* buildNowPlayingPage(SettingsContext& context);
QWidget* buildCalendarFocusPage(SettingsContext& context);
QWidget* buildMessagesPage(SettingsContext& context);
QWidget* buildTrayPage(SettingsContext& context);
QWidget* buildTranscribePage(SettingsContext& context);
QWidget* buildSkinsPage(SettingsContext& context);
QWidget* buildLockScreenPage(SettingsContext& context);
QWidget* buildAboutPage(SettingsContext& context);
