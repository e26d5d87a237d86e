#include "shell/island/CompactFlanks.h"

#include "core/FlankLedger.h"
#include "shell/kit/OwnGround.h"

#include <QEvent>

#include <algorithm>

namespace {

// A side's natural size: what it asks for, within the limits set on it (a bar of a fixed
// width is as wide as that).
QSize naturalSize(const QWidget* side)
{
    return side ? side->sizeHint().expandedTo(side->minimumSize()).boundedTo(side->maximumSize()) : QSize(0, 0);
}

}  // namespace

CompactFlanks::CompactFlanks(FlankLedger& ledger, FlankKey key, double notchGapWidth, QWidget* left, QWidget* right,
                             QWidget* parent)
    : QWidget(parent)
    , ledger_(ledger)
    , key_(key)
    , notchGapWidth_(notchGapWidth)
    , left_(left)
    , right_(right)
{
    for (QWidget* side : {left, right}) side->setParent(this);
    // The compact island is never glass: its sides lie on the solid body.
    OwnGround::markSolidBody(*this);
    connect(&ledger_, &FlankLedger::changed, this, &CompactFlanks::place);
    measure();
}

CompactFlanks::Frames CompactFlanks::layout(double width, double height, double notchGapWidth,
                                            std::optional<FlankPair> stored)
{
    const double gap = std::min(width, std::max(notchGapWidth, minimumGap));
    const double free = std::max(0.0, width - gap);
    const double total = stored ? stored->left + stored->right : 0;
    const double ratio = total > 0 ? stored->left / total : 0.5;
    const double leftWidth = free * ratio;
    return {QRectF(0, 0, leftWidth, height), QRectF(leftWidth + gap, 0, free - leftWidth, height), gap};
}

void CompactFlanks::setLeftSide(QWidget* side)
{
    delete left_;
    left_ = side;
    side->setParent(this);
    side->show();
    measure();
}

void CompactFlanks::resizeEvent(QResizeEvent*) { place(); }

bool CompactFlanks::event(QEvent* event)
{
    // A side whose natural size changed asks its parent, this view, for a new layout; a view
    // shown again may have missed such requests while hidden.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) measure();
    return QWidget::event(event);
}

void CompactFlanks::measure()
{
    const double left = naturalSize(left_).width();
    const double right = naturalSize(right_).width();
    if (left != leftWidth_ || right != rightWidth_) {
        leftWidth_ = left;
        rightWidth_ = right;
        ledger_.report(key_, leftWidth_, rightWidth_);
    }
    place();
}

void CompactFlanks::place()
{
    const auto& stored = ledger_.measured();
    const auto found = stored.find(key_);
    const Frames frames = layout(width(), height(), notchGapWidth_,
                                 found == stored.end() ? std::nullopt : std::optional<FlankPair>(found->second));
    // Each side sits at its natural size against the notch, clipped to its frame.
    const auto fit = [](QWidget* side, const QRectF& frame, bool hugRight) {
        if (!side) return;
        const QSize natural = naturalSize(side);
        const double room = std::max(0.0, frame.width() - notchPadding);
        const double w = std::min<double>(natural.width(), room);
        const double h = std::min<double>(natural.height(), frame.height());
        const double x = hugRight ? frame.right() - notchPadding - w : frame.left() + notchPadding;
        side->setGeometry(QRectF(x, frame.top() + (frame.height() - h) / 2, w, h).toRect());
    };
    fit(left_, frames.left, true);
    fit(right_, frames.right, false);
}
