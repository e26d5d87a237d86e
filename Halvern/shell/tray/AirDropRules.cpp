#include "shell/tray/AirDropRules.h"

#include "foundation/VisibleText.h"
#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"

#include <algorithm>

namespace {

// A device's name on a chooser button: short enough for three to share the row.
QString shortName(const QString& name)
{
    constexpr int kLimit = 16;
    return name.size() <= kLimit ? name : name.left(kLimit - 1).trimmed() + QChar(0x2026);
}

}  // namespace

AirDropPanelLook airDropPanelLook(const AirDropPhase& phase, const QList<QUrl>& files, const AirDropSendState& state)
{
    using Action = AirDropPanelLook::Action;
    const QString waves = QStringLiteral("dot.radiowaves.left.and.right");
    switch (phase.kind) {
    case AirDropPhase::Kind::idle:
        return {waves,
                IslandTheme::accentBlue(),
                QStringLiteral("Send to device"),
                QStringLiteral("Ready"),
                false,
                {},
                {{Action::done, islandText("Done"), false}}};
    case AirDropPhase::Kind::sending: {
        if (!state.choices.isEmpty()) {
            QList<AirDropPanelLook::Button> choices;
            for (const NearbyDevice& device :
                 state.choices.first(std::min<qsizetype>(state.choices.size(), kAirDropMaxChoices)))
                choices.append({Action::sendTo, shortName(device.name), false, device.id});
            return {waves,
                    IslandTheme::accentBlue(),
                    QStringLiteral("Send to device"),
                    islandText("Choose a device"),
                    false,
                    {},
                    choices};
        }
        return {waves,
                IslandTheme::accentBlue(),
                QStringLiteral("Sending to device"),
                state.recipient ? islandText("Sending to %1").arg(state.recipient->name)
                                : islandText("Sending the files\u2026"),
                true,
                islandText("Handing over\u2026"),
                {}};
    }
    case AirDropPhase::Kind::completed:
        return {
            QStringLiteral("checkmark"),
            IslandTheme::systemGreen(),
            QStringLiteral("Send Complete"),
            files.size() == 1 ? QStringLiteral("Your file was sent")
                              : QString::number(files.size()) + QStringLiteral(" files were sent"),
            false,
            {},
            {{Action::reveal, islandText("Show in File Manager"), false}, {Action::done, islandText("Done"), true}}};
    case AirDropPhase::Kind::failed:
        // Without a device in reach a retry could only fail again.
        return {QStringLiteral("exclamationmark"),
                IslandTheme::systemRed(),
                QStringLiteral("Send Failed"),
                phase.message,
                false,
                {},
                {state.canSend ? AirDropPanelLook::Button{Action::tryAgain, islandText("Try Again"), true}
                               : AirDropPanelLook::Button{Action::done, islandText("Done"), true}}};
    }
    return {};
}

QString airDropFileName(const QList<QUrl>& files)
{
    if (files.isEmpty()) return islandText("No file selected");
    return visibleText(files.first().fileName(), true);
}

QString airDropMoreFilesCaption(const QList<QUrl>& files)
{
    if (files.size() < 2) return {};
    return islandText("+%1 more").arg(files.size() - 1);
}
