#include "settings/SettingsPages.h"

#include <QVBoxLayout>

SettingsPageBody::SettingsPageBody(std::initializer_list<QWidget*> cards, QWidget* parent)
    : QWidget(parent)
    , cards_(new QVBoxLayout(this))
{
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(kCardSpacing);
    for (QWidget* card : cards) addCard(card);
}

void SettingsPageBody::addCard(QWidget* card)
{
    if (card) cards_->addWidget(card);
}

// One case per page, each kept apart from the next so pages can be filled in independently.
QWidget* buildSettingsPage(SettingsPage page, SettingsContext& context)
{
    (void)context;
    switch (page) {
    case SettingsPage::general: return buildGeneralPage(context);

    case SettingsPage::permissions: return buildPermissionsPage(context);

    case SettingsPage::systemHUD: return buildSystemHUDPage(context);

    case SettingsPage::nowPlaying: return buildNowPlayingPage(context);

    case SettingsPage::calendar: return buildCalendarFocusPage(context);

    case SettingsPage::messages: return buildMessagesPage(context);

    case SettingsPage::tray: return buildTrayPage(context);

    case SettingsPage::transcribe: return buildTranscribePage(context);

    case SettingsPage::apps: return buildSkinsPage(context);

    case SettingsPage::lockScreen: return buildLockScreenPage(context);

    case SettingsPage::about: return buildAboutPage(context);
    }
    return nullptr;
}
