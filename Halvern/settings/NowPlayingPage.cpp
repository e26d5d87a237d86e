#include "settings/NowPlayingPageRules.h"
#include "settings/PageParts.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"

#include "core/AppModel.h"
#include "media/MediaRemoteService.h"
#include "shell/kit/ArtworkView.h"
#include "shell/kit/IslandTheme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// What the app takes to be playing: artwork, title over artist, and "Show", which opens the
// island on it.
class CurrentSourceRow final : public QWidget {
public:
    CurrentSourceRow(AppModel& model, MediaRemoteService& media)
        : artwork_(new ArtworkView(QImage(), 40, this))
        , title_(new SettingsText({}, SettingsStyle::font(13, QFont::Medium), SettingsStyle::primaryText()))
        , artist_(new SettingsText({}, SettingsStyle::font(11), SettingsStyle::secondaryText()))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(SettingsStyle::kRowInset, 12, SettingsStyle::kRowInset, 12);
        layout->setSpacing(12);
        layout->addWidget(artwork_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(title_);
        texts->addWidget(artist_);
        layout->addLayout(texts, 1);
        auto* show = new SettingsButton(QStringLiteral("Show"), this);
        layout->addWidget(show);
        QObject::connect(show, &QPushButton::clicked, this, [&model] { model.select(island::IslandActivity::media); });
        media.showCovers();
        follow(media.state());
        QObject::connect(&media, &MediaRemoteService::stateChanged, this,
                         [this](const MediaState& state) { follow(state); });
    }

private:
    void follow(const MediaState& state)
    {
        artwork_->setImage(state.artwork);
        title_->setText(state.title);
        artist_->setText(state.artist);
    }

    ArtworkView* artwork_;
    SettingsText* title_;
    SettingsText* artist_;
};

}  // namespace

// Music and media: the activity's switch, what plays now, and what the resting island prefers
// while an agent works and music plays.
QWidget* buildNowPlayingPage(SettingsContext& context)
{
    AppSettings& settings = context.settings;
    auto* page = new SettingsPageBody;
    page->addCard(
        new SettingsCard(std::nullopt, {new ToggleRow(QStringLiteral("Now Playing"), std::nullopt, false,
                                                      LUMEVA_SETTING(settings, mediaEnabled, setMediaEnabled))}));
    page->addCard(new SettingsCard(QStringLiteral("Current source"),
                                   {new CurrentSourceRow(context.model, context.model.services().media())}));

    SettingsBinding<QString> ambient{
        [&settings] { return ambientSelection(settings.ambientPreference()); },
        [&settings](const QString& tile) { settings.setAmbientPreference(ambientPreferenceForTile(tile)); },
        [&settings](QObject* receiver, std::function<void()> changed) {
            QObject::connect(&settings, &AppSettings::ambientPreferenceChanged, receiver,
                             [changed = std::move(changed)] { changed(); });
        },
    };
    auto* idle = new SettingsCard(
        QStringLiteral("Idle island"),
        {new SettingsRow(QStringLiteral("When an agent is running and music is playing, show"), std::nullopt, false,
                         nullptr),
         new TilePicker(
             {{QStringLiteral("agent"), QStringLiteral("Agent"), QStringLiteral("cpu.fill"), IslandTheme::accent()},
              {QStringLiteral("media"), QStringLiteral("Music"), QStringLiteral("play.fill"),
               QColor::fromRgbF(0.95f, 0.30f, 0.42f)}},
             std::move(ambient))});
    page->addCard(idle);
    showWhile(
        idle, [&settings] { return showsIdleIslandCard(settings); }, &settings, &AppSettings::skinsEnabledChanged,
        &AppSettings::agentSkinsEnabledChanged, &AppSettings::agentBackgroundEnabledChanged);
    return page;
}
