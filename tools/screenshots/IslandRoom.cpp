#include "IslandRoom.h"

#include "agents/AgentPermissionService.h"
#include "agents/ClaudeUsageService.h"
#include "media/FocusTimerService.h"
#include "shell/island/CompactAccessoryView.h"
#include "shell/island/CompactFlanks.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/CloudShareService.h"

#include "ScreenshotPixels.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace screenshots {

IslandRoom::IslandRoom(const IslandRig& rig)
    : dir(rig.sandbox.dir)
    , settings(rig.sandbox.settings)
    , frontWindow(rig.desktop.frontWindow)
    , browserScripts(rig.desktop.browserScripts)
    , browserTrees(rig.desktop.browserTrees)
    , browserPictures(rig.desktop.browserPictures)
    , permissions(rig.desktop.permissions)
    , nearby(rig.desktop.nearby)
    , model(rig.model)
    , island(rig.island)
    , scheduler(rig.scheduler)
    , away(QGuiApplication::primaryScreen()->geometry().center())
    , cardShows([this](const QImage& shot) {
        const QRect frame = island.currentIslandFrame().toRect();
        const int light = countPixels(shot, frame, [](QRgb p) { return lightness(p) > 150; });
        return light < 80 ? QStringLiteral("the card shows only %1 light pixels").arg(light) : QString();
    })
{
}

void IslandRoom::pointAtIsland() const { QCursor::setPos(island.currentIslandFrame().center().toPoint()); }

void IslandRoom::pointAway() const
{
    QCursor::setPos(away);
    wait(kSettleMilliseconds);
}

ContentCheck IslandRoom::accessoryShows(QList<QColor> colours) const
{
    return [this, colours](const QImage& shot) {
        CompactAccessoryView* shown = shownBeside<CompactAccessoryView>(island.panel());
        if (!shown) return QStringLiteral("no accessory beside the notch");
        const QRect left = onScreen(shown->flanks()->leftSide());
        const QRect right = onScreen(shown->flanks()->rightSide());
        for (const QColor& colour : colours) {
            const auto close = [&](QRgb p) { return isNear(p, colour, 60); };
            const int held = countPixels(shot, left, close) + countPixels(shot, right, close);
            if (held < 10) {
                return QStringLiteral("the flanks at %1 and %2 hold %3 pixels of %4")
                    .arg(describe(left), describe(right))
                    .arg(held)
                    .arg(colour.name());
            }
        }
        return QString();
    };
}

ContentCheck IslandRoom::cardShowsColours(QList<QColor> colours, int atLeast) const
{
    return [this, colours, atLeast](const QImage& shot) {
        const QString wrong = cardShows(shot);
        if (!wrong.isEmpty()) return wrong;
        const QRect frame = island.currentIslandFrame().toRect();
        for (const QColor& colour : colours) {
            const int held = countNear(shot, frame, colour, 30);
            if (held < atLeast) return QStringLiteral("the card holds %1 pixels of %2").arg(held).arg(colour.name());
        }
        return QString();
    };
}

ContentCheck IslandRoom::namesShow(QStringList texts) const
{
    return [this, texts](const QImage&) {
        QStringList names;
        for (QWidget* widget : island.panel().findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            names << widget->accessibleName() << widget->accessibleDescription();
        }
        for (const QString& text : texts) {
            if (!names.contains(text)) return QStringLiteral("no widget is named \"%1\"").arg(text);
        }
        return QString();
    };
}

QList<CalendarEventItem> IslandRoom::calendarDay(int meetingIn, int others) const
{
    const QDateTime now = scheduler.clock().wallNow();
    CalendarEventItem meeting;
    meeting.id = "standup";
    meeting.title = "Design review with the platform team";
    meeting.startDate = now.addSecs(meetingIn);
    meeting.endDate = meeting.startDate.addSecs(30 * 60);
    meeting.colorComponents = {0.35, 0.55, 1.0, 1.0};
    meeting.meetingURL = QUrl("https://meet.example.com/abc-defg-hij");
    QList<CalendarEventItem> day{meeting};
    const char* titles[] = {"Lunch with Ada", "Roadmap planning", "1:1 with Sam",     "Release checklist",
                            "Dentist",        "Book club",        "Quarterly numbers"};
    for (int i = 0; i < others; ++i) {
        CalendarEventItem item;
        item.id = QStringLiteral("event-%1").arg(i);
        item.title = titles[i % 7];
        item.startDate = now.addSecs(3600 * (2 + 3 * i));
        item.endDate = item.startDate.addSecs(45 * 60);
        item.colorComponents = i % 2 ? ColorComponents{1.0, 0.62, 0.2, 1.0} : ColorComponents{0.35, 0.55, 1.0, 1.0};
        if (i % 2 == 0) item.meetingURL = QUrl("https://meet.example.com/xyz-" + QString::number(i));
        day.append(item);
    }
    return day;
}

void IslandRoom::resetAgents() const
{
    // A focus timer or an upload left running by an earlier state goes before the agent's chip.
    model.services().focusTimer().pause();
    model.services().cloudShare().setPhase(CloudShareService::Phase::idle());
    model.agents().restorePreview();
    model.services().frontmostApp().setApp(std::nullopt);
    model.services().agentPermissions().setPending({});
    settings.setAgentPermissionsEnabled(false);
    model.services().frontmostApp().setRunningAgent(std::nullopt);
    model.services().claudeUsage().stop();
    if (model.presentation().isExpanded()) model.closeExpanded();
}

}  // namespace screenshots
