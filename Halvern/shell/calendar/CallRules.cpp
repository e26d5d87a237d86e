#include "shell/calendar/CallRules.h"

#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"
#include "skins/SkinFormat.h"

#include <algorithm>

using ControlKind = CallSessionMonitor::ControlKind;
using ProviderKind = CallSessionMonitor::Provider::Kind;

// ---- What the call views show ------------------------------------------------------------------

QString callElapsedText(const QDateTime& startedAt, const QDateTime& now)
{
    return SkinFormat::shortDuration(std::max<qint64>(0, startedAt.secsTo(now)));
}

QString callSubtitle(const CallSessionMonitor::Session& session)
{
    QString text = session.provider.kind == ProviderKind::googleMeet ? islandText("Google Meet") : islandText("Zoom");
    if (session.participants) {
        text += QStringLiteral(" · ");
        text += *session.participants == 1 ? islandText("just you")
                                           : islandText("%1 in call").arg(QString::number(*session.participants));
    }
    return text;
}

std::optional<CallLabel> callStatusLabel(const CallSessionMonitor::Session& session)
{
    if (session.micMuted == false) return CallLabel{islandText("on air"), IslandTheme::systemRed()};
    if (session.sharing == true) return CallLabel{islandText("sharing"), IslandTheme::secondaryText()};
    return std::nullopt;
}

CallChipLook callMicChip(std::optional<bool> micMuted)
{
    if (micMuted == true) return {QStringLiteral("mic.slash.fill"), IslandTheme::white(0.85), islandText("Unmute")};
    return {QStringLiteral("mic.fill"), micMuted == false ? IslandTheme::systemRed() : IslandTheme::white(0.85),
            islandText("Mute")};
}

std::array<CallButtonLook, 4> callButtons(const CallSessionMonitor::Session& session)
{
    const bool meet = session.provider.kind == ProviderKind::googleMeet;
    const bool sharing = session.sharing == true;
    QString mic = islandText("Mic");
    if (session.micMuted) mic = *session.micMuted ? islandText("Unmute") : islandText("Mute");
    QString shareHint;
    if (!sharing)
        shareHint = meet ? islandText("Opens the Meet tab to pick what to share")
                         : islandText("Opens Zoom to pick what to share");
    // What the call's window takes no shortcut for stays inert: Meet's present and leave.
    const auto takes = [&](ControlKind kind) { return CallSessionMonitor::canControl(session, kind); };
    return {{
        {ControlKind::mic,
         session.micMuted == true ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"),
         mic,
         session.micMuted == false ? CallButtonStyle::active : CallButtonStyle::idle,
         {},
         takes(ControlKind::mic)},
        {ControlKind::camera,
         session.cameraOn == false ? QStringLiteral("video.slash.fill") : QStringLiteral("video.fill"),
         islandText("Video"),
         session.cameraOn == true ? CallButtonStyle::active : CallButtonStyle::idle,
         {},
         takes(ControlKind::camera)},
        {ControlKind::share,
         sharing ? QStringLiteral("rectangle.fill.on.rectangle.fill") : QStringLiteral("rectangle.on.rectangle"),
         sharing ? islandText("Stop Share") : islandText("Share"),
         sharing ? CallButtonStyle::active : CallButtonStyle::idle,
         meet ? islandText("Present from the Meet tab") : shareHint, takes(ControlKind::share)},
        {ControlKind::leave, QStringLiteral("phone.down.fill"), islandText("Leave"), CallButtonStyle::destructive,
         meet ? islandText("Leave from the Meet tab") : QString(), takes(ControlKind::leave)},
    }};
}
