#include "shell/island/IslandMotion.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "shell/island/IslandPlacement.h"

#include <cmath>

namespace {

// The island is drawn anew only once its geometry has moved this far (in pixels) from where it
// was drawn last, or once it comes to rest: a spring's long tail moves it by less than that per
// frame, and each of those frames would repaint the whole island to show nothing.
constexpr double kSeenStep = 1.0 / 16;

bool visiblyApart(const IslandMotion::Geometry& a, const IslandMotion::Geometry& b)
{
    const auto apart = [](double x, double y) { return std::abs(x - y) >= kSeenStep; };
    return apart(a.size.width(), b.size.width()) || apart(a.size.height(), b.size.height()) ||
           apart(a.shift, b.shift) || apart(a.topShoulder, b.topShoulder) || apart(a.bottomRadius, b.bottomRadius);
}

}  // namespace

IslandMotion::IslandMotion(AppModel& model, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , model_(model)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    follow(Change::jump);

    const auto on = [this](auto signal, Change change) {
        connect(&model_, signal, this, [this, change] { follow(change); });
    };
    on(&AppModel::presentationChanged, Change::animate);
    on(&AppModel::compactAccessoryChanged, Change::settle);
    on(&AppModel::measuredFlanksChanged, Change::settle);
    // Extra heights that change in place: a device's battery strip, the calendar card's rows, an
    // upload's link.
    on(&AppModel::islandDimensionsChanged, Change::settle);
    on(&AppModel::notchMetricsChanged, Change::jump);
    on(&AppModel::usesNotchAttachedShapeChanged, Change::jump);
}

IslandMotion::Geometry IslandMotion::modelGeometry() const
{
    const island::IslandDimensions size = model_.islandDimensions();
    const IslandSilhouette outline =
        IslandSilhouette::of(model_.presentation(), model_.compactAccessory(), model_.usesNotchAttachedShape());
    return {QSizeF(size.width, size.height), IslandPlacement::flankShift(model_.islandFlanks()), outline.topShoulder,
            outline.bottomRadius};
}

void IslandMotion::follow(Change change)
{
    const Geometry next = modelGeometry();
    const bool attached = model_.usesNotchAttachedShape();
    const bool changed = next != target_ || attached != attached_;
    target_ = next;
    attached_ = attached;

    const std::pair<SpringAnimator*, double> targets[] = {
        {&width_, next.size.width()},      {&height_, next.size.height()},      {&shift_, next.shift},
        {&topShoulder_, next.topShoulder}, {&bottomRadius_, next.bottomRadius},
    };
    if (change == Change::jump) {
        // A settling change of the same moment may already have taken the target.
        const Geometry drawn = current();
        ticker_.stop();
        for (auto [animator, value] : targets) animator->jumpTo(value);
        shown_ = springs();
        if (changed || shown_ != drawn) emit frameChanged();
    } else {
        // Changes that come without a new presentation settle in place.
        const Spring spring = change == Change::animate ? model_.presentationAnimation()
                                                        : Springs::settle(model_.settings().animationSpeed());
        bool moving = false;
        for (auto [animator, value] : targets) {
            animator->animateTo(value, spring);
            moving = moving || animator->isMoving();
        }
        if (moving) {
            ticker_.start();
        } else if (changed) {
            shown_ = springs();
            emit frameChanged();  // a spring that jumps (no response) lands at once
        }
    }
    if (changed) emit targetChanged();
}

bool IslandMotion::step(double seconds)
{
    bool moving = false;
    for (SpringAnimator* animator : {&width_, &height_, &shift_, &topShoulder_, &bottomRadius_}) {
        animator->step(seconds);
        moving = moving || animator->isMoving();
    }
    // At rest it lands exactly where it is heading.
    const Geometry now = springs();
    if (!moving || visiblyApart(now, shown_)) {
        shown_ = now;
        emit frameChanged();
    }
    return moving;
}

IslandMotion::Geometry IslandMotion::springs() const
{
    return {QSizeF(width_.value(), height_.value()), shift_.value(), topShoulder_.value(), bottomRadius_.value()};
}

IslandSilhouette IslandMotion::silhouette() const { return {shown_.topShoulder, shown_.bottomRadius, attached_}; }

QRectF IslandMotion::rectIn(const QRectF& container, const Geometry& geometry) const
{
    return IslandPlacement::islandRect(container, geometry.size, geometry.shift,
                                       IslandPlacement::topGap(attached_, belowBar_));
}

void IslandMotion::setBelowBar(bool belowBar)
{
    if (belowBar == belowBar_) return;
    belowBar_ = belowBar;
    emit frameChanged();
    emit targetChanged();
}

QRectF IslandMotion::currentRect(const QRectF& container) const { return rectIn(container, current()); }

QRectF IslandMotion::targetRect(const QRectF& container) const { return rectIn(container, target_); }
