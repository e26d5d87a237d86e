#include "settings/GeneralPageRules.h"
#include "settings/PageParts.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"

#include "foundation/Haptics.h"

#include <QColor>

namespace {

std::optional<QString> loginError(const AppSettings& settings)
{
    const QString error = settings.launchAtLoginError();
    return error.isEmpty() ? std::nullopt : std::optional<QString>(error);
}

}  // namespace

// How Lumeva starts, looks and feels: every control is one preference, stored at once.
QWidget* buildGeneralPage(SettingsContext& context)
{
    AppSettings& settings = context.settings;
    auto* page = new SettingsPageBody;

    // Launching at login goes through the login item; a failure springs the switch back to the
    // real state and shows its message behind the row's info button.
    SettingsBinding<bool> launch{
        [&settings] { return settings.launchAtLogin(); },
        [&settings](const bool& on) { settings.setLaunchAtLogin(on); },
        [&settings](QObject* receiver, std::function<void()> changed) {
            QObject::connect(&settings, &AppSettings::launchAtLoginChanged, receiver,
                             [changed = std::move(changed)] { changed(); });
        },
    };
    auto* launchRow = new ToggleRow(QStringLiteral("Launch at login"), loginError(settings), true, std::move(launch));
    QObject::connect(&settings, &AppSettings::launchAtLoginErrorChanged, launchRow,
                     [launchRow, &settings] { launchRow->setHelp(loginError(settings)); });
    page->addCard(new SettingsCard(std::nullopt,
                                   {launchRow,
                                    new ToggleRow(QStringLiteral("Show on all workspaces"), std::nullopt, true,
                                                  LUMEVA_SETTING(settings, showOnAllSpaces, setShowOnAllSpaces)),
                                    new ToggleRow(QStringLiteral("Hide in fullscreen"), std::nullopt, false,
                                                  LUMEVA_SETTING(settings, hideInFullscreen, setHideInFullscreen))}));

    SettingsBinding<QString> motion{
        [&settings] { return motionSelection(settings.animationSpeed()); },
        [&settings](const QString& tile) { settings.setAnimationSpeed(animationSpeedForMotion(tile)); },
        [&settings](QObject* receiver, std::function<void()> changed) {
            QObject::connect(&settings, &AppSettings::animationSpeedChanged, receiver,
                             [changed = std::move(changed)] { changed(); });
        },
    };
    const QColor white = Qt::white;
    page->addCard(new SettingsCard(
        QStringLiteral("Island"),
        {new ToggleRow(QStringLiteral("Floating island"),
                       QStringLiteral("On a screen with a notch, the island floats below the top edge instead of "
                                      "wrapping around the notch. A screen without one (X11 reports none) always "
                                      "shows it floating, so there this changes nothing."),
                       true, LUMEVA_SETTING(settings, forceFloatingIsland, setForceFloatingIsland)),
         new ToggleRow(QStringLiteral("Outline on light wallpapers"),
                       QStringLiteral("A hairline around the island so it stays visible against bright backgrounds."),
                       true, LUMEVA_SETTING(settings, contrastOutline, setContrastOutline)),
         new SettingsRow(QStringLiteral("Animation"), std::nullopt, false, nullptr),
         new TilePicker({{QStringLiteral("smooth"), QStringLiteral("Smooth"), QStringLiteral("water.waves"), white},
                         {QStringLiteral("fast"), QStringLiteral("Fast"), QStringLiteral("hare.fill"), white},
                         {QStringLiteral("instant"), QStringLiteral("Instant"), QStringLiteral("bolt.fill"), white}},
                        std::move(motion))}));

    // Without a haptic device the two haptic switches keep their values but cannot be flipped,
    // and say why.
    const bool haptics = Haptics::available();
    const QString noHaptics = QStringLiteral("This computer has no haptic device, so there is nothing to feel.");
    const QString hoverHelp =
        QStringLiteral("A subtle tap when the pointer enters the notch. No resize, no change — just the feel.");
    auto* hoverRow =
        new ToggleRow(QStringLiteral("Hover haptic"), haptics ? hoverHelp : hoverHelp + QLatin1Char(' ') + noHaptics,
                      true, LUMEVA_SETTING(settings, hoverHaptic, setHoverHaptic));
    auto* hapticRow =
        new ToggleRow(QStringLiteral("Haptic feedback"), haptics ? std::nullopt : std::optional<QString>(noHaptics),
                      true, LUMEVA_SETTING(settings, hapticFeedback, setHapticFeedback));
    hoverRow->toggle()->setUnavailable(!haptics);
    hapticRow->toggle()->setUnavailable(!haptics);
    page->addCard(new SettingsCard(
        QStringLiteral("Feel"),
        {hoverRow, hapticRow,
         new ToggleRow(QStringLiteral("Sound effects"),
                       QStringLiteral("Subtle sounds for island events: volume, screen lock and unlock, a "
                                      "device-connect chime, incoming messages, tray captures, and share completion."),
                       false, LUMEVA_SETTING(settings, soundEffectsEnabled, setSoundEffectsEnabled))}));
    return page;
}
