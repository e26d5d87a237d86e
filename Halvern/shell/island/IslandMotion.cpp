#include "shell/island/IslandMotion.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "shell/island/IslandPlacement.h"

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
        if (changed || current() != drawn) emit frameChanged();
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
    emit frameChanged();
    return moving;
}

IslandMotion::Geometry IslandMotion::current() const
{
    return {QSizeF(width_.value(), height_.value()), shift_.value(), topShoulder_.value(), bottomRadius_.value()};
}

IslandSilhouette IslandMotion::silhouette() const { return {topShoulder_.value(), bottomRadius_.value(), attached_}; }

QRectF IslandMotion::rectIn(const QRectF& container, const Geometry& geometry) const
{
    return IslandPlacement::islandRect(container, geometry.size, geometry.shift, attached_);
}

QRectF IslandMotion::currentRect(const QRectF& container) const { return rectIn(container, current()); }

QRectF IslandMotion::targetRect(const QRectF& container) const { return rectIn(container, target_); }
