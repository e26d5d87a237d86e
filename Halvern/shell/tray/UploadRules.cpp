#include "shell/tray/UploadRules.h"

#include "shell/kit/CardButton.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/IslandText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString uploadPercentText(double fraction)
{
    const double percent = fraction * 100;
    const qint64 whole = std::isfinite(percent) ? std::llround(std::clamp(percent, 0.0, 100.0)) : 0;
    const QLocale locale;
    return locale.toString(whole) + locale.percent();
}

UploadPanelLook uploadPanelLook(const CloudShareService::Phase& phase, bool isConnected, bool clientConfigured,
                                const std::optional<QString>& progressText)
{
    using Action = UploadPanelLook::Action;
    using Kind = CloudShareService::Phase::Kind;
    const UploadPanelLook::Button done{Action::done, islandText("Done"), false, CardButton::borderedFill()};
    switch (phase.kind) {
    case Kind::uploading:
        return {UploadPanelLook::Mark::drive,
                QStringLiteral("Uploading ") + phase.text,
                progressText.value_or(QStringLiteral("To your Drive · anyone with the link can view")),
                false,
                {}};
    case Kind::completed:
        return {UploadPanelLook::Mark::completed,
                QStringLiteral("Link Copied"),
                QStringLiteral("On your clipboard — paste it anywhere"),
                false,
                {{Action::done, islandText("Done"), true, IslandTheme::accentBlue()}}};
    case Kind::failed:
        return {UploadPanelLook::Mark::failed,
                QStringLiteral("Share Failed"),
                phase.text,
                false,
                {{Action::tryAgain, islandText("Try Again"), true, IslandTheme::accent()}, done}};
    case Kind::connecting:
        return {UploadPanelLook::Mark::drive,
                QStringLiteral("Connecting Google Drive"),
                QStringLiteral("Finish the sign-in in your browser"),
                true,
                {{Action::cancel, islandText("Cancel"), false, CardButton::borderedFill()}}};
    case Kind::idle: break;
    }
    UploadPanelLook look{UploadPanelLook::Mark::drive, QStringLiteral("Share Link"), {}, false, {}};
    if (!clientConfigured) {
        // Nothing the user can do here: a build gets its client when it is built.
        look.subtitle = QStringLiteral("This build has no Google Drive client");
    } else if (!isConnected) {
        look.subtitle = QStringLiteral("Connect your Google Drive to share links");
        look.buttons.append({Action::connect, islandText("Connect Google Drive"), true, IslandTheme::accentBlue()});
    } else {
        look.subtitle = QStringLiteral("Ready");
    }
    look.buttons.append(done);
    return look;
}
