#include "Photographer.h"

#include "shell/island/IslandMotion.h"
#include "shell/island/IslandPanel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

#include <climits>
#include <optional>

namespace screenshots {

namespace {

// Pixels darker than the desk by this much on every channel count as the island's: the
// faint tips of the attached outline's shoulders too, which cover a few percent of a pixel.
constexpr int kDarkening = 8;
// How far the box may be off the rule, in pixels: the outline's antialiased edge.
constexpr double kTolerance = 1.5;

// The island as a screenshot shows it: the pixels visibly darker than the desk.
class IslandPicture {
public:
    explicit IslandPicture(const QImage& shot)
        : image_(shot.convertToFormat(QImage::Format_RGB32))
    {
    }

    // The box of the island's pixels inside `area`, its right and bottom edges past its last
    // pixels; none when there are none.
    std::optional<QRectF> box(const QRect& area) const
    {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        const QRect inside = area.intersected(image_.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (!isIsland(line[x])) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (left > right) return std::nullopt;
        return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
    }

private:
    static bool isIsland(QRgb pixel)
    {
        return qRed(pixel) <= kDesk.red() - kDarkening && qGreen(pixel) <= kDesk.green() - kDarkening &&
               qBlue(pixel) <= kDesk.blue() - kDarkening;
    }

    QImage image_;
};

bool near(double a, double b) { return std::abs(a - b) <= kTolerance; }

QPainterPath rowPath(const QRectF& row)
{
    QPainterPath path;
    path.addRect(row);
    return path;
}

QString nameOf(const IslandPresentation& presentation)
{
    return QString::fromStdString(island::describe(presentation));
}

}  // namespace

Photographer::Photographer(AppModel& model, IslandPanelController& island, QString prefix, ScreenshotReport& report)
    : model_(model)
    , island_(island)
    , prefix_(std::move(prefix))
    , report_(report)
{
}

bool Photographer::take(const State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The island as it is before the state opens a menu over it.
    const QImage before = state.popup ? screen->grabWindow(0).toImage() : QImage();
    state.enter();
    wait(state.settle);
    const QImage shot = screen->grabWindow(0).toImage();
    const QString file = QStringLiteral("%1-%2.png").arg(prefix_, state.name);
    shot.save(file);

    const auto report = [&](bool ok, const QString& detail) {
        return report_.state(state.name, ok, QStringLiteral(" (%1) %2").arg(detail, file));
    };
    if (model_.presentation() != state.expected) {
        return report(
            false, QStringLiteral("the model shows %1, not %2; hovered: %3")
                       .arg(nameOf(model_.presentation()), nameOf(state.expected), model_.isHovered() ? "yes" : "no"));
    }
    const Verdict verdict = judge(state, shot, before);
    return report(verdict.ok, verdict.detail);
}

Photographer::Verdict Photographer::judge(const State& state, const QImage& shot, const QImage& before) const
{
    // Where the layout puts the island, and how wide its outline is halfway down (narrower
    // than the island by the shoulders when it hangs from the notch).
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF island = island_.currentIslandFrame().translated(-QPointF(screen->geometry().topLeft()));
    const QPoint middle = island.center().toPoint();
    const QRectF row(island.left(), middle.y(), island.width(), 1);
    const QRectF outlineRow = island_.motion().silhouette().path(island).intersected(rowPath(row)).boundingRect();

    QImage checked = shot;
    if (state.popup) {
        // The menu is a window of its own over the island and the desk: the island's check
        // looks under it, at the picture taken just before it opened.
        const QRect menu = state.popup();
        QPainter painter(&checked);
        painter.drawImage(menu.topLeft(), before.copy(menu));
    }
    const IslandPicture picture(checked);
    const QRect panel = island_.panel().geometry();
    const auto all = picture.box(panel);
    const auto across = picture.box(QRect(panel.left(), middle.y(), panel.width(), 1));
    const auto down = picture.box(QRect(middle.x(), panel.top(), 1, panel.height()));
    if (!all || !across || !down) return {false, QStringLiteral("no island in the picture")};

    const QRectF grown = island.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    const bool inside = grown.contains(*all);
    const bool wide = near(across->left(), outlineRow.left()) && near(across->right(), outlineRow.right());
    const bool tall = near(down->top(), island.top()) && near(down->bottom(), island.bottom());
    QString detail = QStringLiteral("%1: %2 wide halfway down and %3 tall at (%4, %5); layout %6 wide, %7")
                         .arg(nameOf(model_.presentation()))
                         .arg(across->width())
                         .arg(down->height())
                         .arg(across->left())
                         .arg(down->top())
                         .arg(outlineRow.width())
                         .arg(describe(island));
    if (!inside) detail += QStringLiteral("; drawn outside the island: ") + describe(*all);
    const QString content = state.content ? state.content(shot.convertToFormat(QImage::Format_RGB32)) : QString();
    if (!content.isEmpty()) detail += QStringLiteral("; ") + content;
    // Under a compositor that draws shadows every window casts one close around it: there
    // only the state's own check counts (the plain runs check the layout).
    if (!qEnvironmentVariableIsEmpty("LUMEVA_SCREENSHOT_COMPOSITED")) return {content.isEmpty(), detail};
    return {inside && wide && tall && content.isEmpty(), detail};
}

}  // namespace screenshots
