#include "IslandRoom.h"

#include "shell/island/IslandMotion.h"
#include "shell/island/IslandPanel.h"
#include "shell/island/IslandPlacement.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>

namespace screenshots {

namespace {

class RestingStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        return {
            {"compact", [] {}, IslandPresentation::compact(),
             [this](const QImage& shot) {
                 const QString wrong = panelAsksNoShadow();
                 return wrong.isEmpty() ? noShadowSlab(shot) : wrong;
             }},
            {"hover", [this] { pointAtIsland(); }, IslandPresentation::hover()},
        };
    }

private:
    // The panel asks compositors for no shadow, as xprop reads its properties: a dock, kept
    // above, with _COMPTON_SHADOW 0 and no _KDE_NET_WM_SHADOW.
    QString panelAsksNoShadow() const;
    // With a compositor that draws shadows (LUMEVA_SCREENSHOT_COMPOSITED set by the script, which
    // runs xcompmgr -c), the screen around the resting island shows the desk: no grey box or slab
    // of the panel. Every pixel of the panel's largest frame counts from 2 px off the island's
    // outline (its soft edge) on, where a box round it would begin.
    QString noShadowSlab(const QImage& shot) const;
};

QString RestingStates::panelAsksNoShadow() const
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(island.panel().winId()),
                                          QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("_NET_WM_STATE"),
                                          QStringLiteral("_COMPTON_SHADOW"), QStringLiteral("_KDE_NET_WM_SHADOW")});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return QStringLiteral("xprop did not run");
    const QString properties = QString::fromUtf8(xprop.readAllStandardOutput());
    // A dock; while it is to stay over a full-screen window, a notification first where the
    // window manager knows one.
    const QString kinds = settings.hideInFullscreen() ? QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")
                                                      : QStringLiteral(
                                                            "_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION, "
                                                            "_NET_WM_WINDOW_TYPE_NOTIFICATION, "
                                                            "_NET_WM_WINDOW_TYPE_DOCK");
    for (const QString& wanted :
         {QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) = ") + kinds, QStringLiteral("_COMPTON_SHADOW(CARDINAL) = 0"),
          QStringLiteral("_KDE_NET_WM_SHADOW:  not found.")}) {
        if (!properties.contains(wanted)) return QStringLiteral("the panel lacks \"%1\"").arg(wanted);
    }
    if (!properties.contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        return QStringLiteral("the panel does not ask to stay above");
    return QString();
}

QString RestingStates::noShadowSlab(const QImage& shot) const
{
    if (qEnvironmentVariableIsEmpty("LUMEVA_SCREENSHOT_COMPOSITED")) return QString();
    const QRect frame = IslandPlacement::panelFrame(QGuiApplication::primaryScreen()->geometry());
    const QRectF islandFrame = island.currentIslandFrame();
    QImage kept(frame.size(), QImage::Format_Grayscale8);
    kept.fill(Qt::black);
    {
        QPainter painter(&kept);
        painter.translate(-frame.topLeft());
        painter.setPen(QPen(Qt::white, 4));
        painter.setBrush(Qt::white);
        painter.drawPath(island.motion().silhouette().path(islandFrame));
    }
    int grey = 0;
    int sampled = 0;
    QPoint first;
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        for (int x = frame.left(); x <= frame.right(); ++x) {
            if (qGray(kept.pixel(x - frame.left(), y - frame.top())) != 0) continue;
            ++sampled;
            const QColor seen(shot.pixel(x, y));
            if (std::abs(seen.red() - kDesk.red()) > 3 || std::abs(seen.green() - kDesk.green()) > 3 ||
                std::abs(seen.blue() - kDesk.blue()) > 3) {
                if (grey++ == 0) first = {x, y};
            }
        }
    }
    if (grey > 0)
        return QStringLiteral("%1 of %2 pixels around the island are not the desk, the first at (%3, %4)")
            .arg(grey)
            .arg(sampled)
            .arg(first.x())
            .arg(first.y());
    return QString();
}

}  // namespace

std::unique_ptr<IslandRoom> restingStates(const IslandRig& rig) { return std::make_unique<RestingStates>(rig); }

}  // namespace screenshots
