#include "shell/island/IslandSurfaceView.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "shell/island/IslandMotion.h"
#include "shell/kit/IslandTheme.h"

#include <QPainter>
#include <QPen>

namespace {

constexpr double kContrastOutlineOpacity = 0.075;
// Room around the island for antialiasing and the outer half of the contrast outline.
constexpr int kEdgeRoom = 2;

}  // namespace

IslandSurfaceView::IslandSurfaceView(AppModel& model, IslandMotion& motion, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , motion_(motion)
    , experimentalGlass_(AppSettings::experimentalGlass(model.settings().defaults()))
    , glassTicker_(scheduler, [this](double seconds) {
        glass_.step(seconds);
        refresh();
        emit glassChanged();
        return glass_.isMoving();
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the body takes no pointer input
    chooseMaterial();
    glass_.jumpTo(material_ == IslandMaterial::glass ? 1 : 0);
    shown_ = shown();

    connect(&motion_, &IslandMotion::frameChanged, this, &IslandSurfaceView::refresh);
    connect(&motion_, &IslandMotion::targetChanged, this, &IslandSurfaceView::chooseMaterial);
    connect(&model_.settings(), &AppSettings::islandThemeChanged, this, &IslandSurfaceView::chooseMaterial);
    connect(&model_, &AppModel::notchMetricsChanged, this, [this] {
        chooseMaterial();
        update(paintedRect());  // the band under the notch
    });
    connect(&model_.settings(), &AppSettings::contrastOutlineChanged, this, [this] { update(paintedRect()); });
}

QRectF IslandSurfaceView::islandRect() const { return motion_.currentRect(QRectF(rect())); }

void IslandSurfaceView::chooseMaterial()
{
    // Qt offers no reduced-transparency or increased-contrast preference of the desktop.
    const MaterialConditions conditions{
        .experimentalGlass = experimentalGlass_,
        .theme = model_.settings().islandTheme(),
        .islandHeight = motion_.target().size.height(),
        .notchHeight = model_.physicalNotchHeight(),
        .attached = motion_.isAttached(),
    };
    const IslandMaterial material = surfaceMaterial(conditions);
    if (material == material_) return;
    material_ = material;
    glass_.animateTo(material == IslandMaterial::glass ? 1 : 0, model_.presentationAnimation());
    if (glass_.isMoving()) {
        glassTicker_.start();
    } else {
        refresh();
        emit glassChanged();
    }
}

QRect IslandSurfaceView::paintedRect() const { return shown().painted(); }

QRect IslandSurfaceView::Shown::painted() const
{
    return IslandBackdrop::paintedRect(island, glass)
        .toAlignedRect()
        .adjusted(-kEdgeRoom, -kEdgeRoom, kEdgeRoom, kEdgeRoom);
}

IslandSurfaceView::Shown IslandSurfaceView::shown() const
{
    return {islandRect(), motion_.silhouette(), glass_.value()};
}

void IslandSurfaceView::refresh()
{
    const Shown now = shown();
    if (shown_.glass <= 0 && now.glass <= 0) {
        update(IslandBackdrop::solidChange(shown_.island, shown_.outline, now.island, now.outline, kEdgeRoom));
    } else {
        update(shown_.painted().united(now.painted()));
    }
    shown_ = now;
}

void IslandSurfaceView::resizeEvent(QResizeEvent*)
{
    shown_ = shown();  // a resize repaints everything anyway
}

void IslandSurfaceView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF island = islandRect();
    const IslandSilhouette silhouette = motion_.silhouette();
    const double capHeight = motion_.isAttached() ? model_.physicalNotchHeight() : 0;
    backdrop_.paint(painter, island, silhouette, glass_.value(), capHeight);

    if (model_.settings().contrastOutline()) {
        QPen pen(IslandTheme::white(kContrastOutlineOpacity), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(silhouette.path(island), pen);
    }
}
