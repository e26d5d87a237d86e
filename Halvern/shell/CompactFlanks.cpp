#include "shell/CompactFlanks.h"

#include "core/AppModel.h"

#include <QEvent>

#include <algorithm>

CompactFlanks::CompactFlanks(AppModel& model, FlankKey key, double notchGapWidth, QWidget* left, QWidget* right,
                             QWidget* parent)
    : QWidget(parent), model_(model), key_(key), notchGapWidth_(notchGapWidth), left_(left), right_(right)
{
    for (QWidget* side : {left, right}) {
        side->setParent(this);
        side->installEventFilter(this);
    }
    connect(&model_, &AppModel::measuredFlanksChanged, this, &CompactFlanks::place);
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

void CompactFlanks::resizeEvent(QResizeEvent*) { place(); }

bool CompactFlanks::eventFilter(QObject* watched, QEvent* event)
{
    // A side whose content changed its natural width asks for a new layout.
    if ((watched == left_ || watched == right_) && event->type() == QEvent::LayoutRequest) measure();
    return QWidget::eventFilter(watched, event);
}

void CompactFlanks::measure()
{
    const double left = left_ ? left_->sizeHint().width() : 0;
    const double right = right_ ? right_->sizeHint().width() : 0;
    if (left != leftWidth_ || right != rightWidth_) {
        leftWidth_ = left;
        rightWidth_ = right;
        model_.reportFlankWidths(key_, leftWidth_, rightWidth_);
    }
    place();
}

void CompactFlanks::place()
{
    const auto& stored = model_.measuredFlanks();
    const auto found = stored.find(key_);
    const Frames frames = layout(width(), height(), notchGapWidth_,
                                 found == stored.end() ? std::nullopt : std::optional<FlankPair>(found->second));
    // Each side sits at its natural size against the notch, clipped to its frame.
    const auto fit = [](QWidget* side, const QRectF& frame, bool hugRight) {
        if (!side) return;
        const QSize natural = side->sizeHint();
        const double room = std::max(0.0, frame.width() - notchPadding);
        const double w = std::min<double>(natural.width(), room);
        const double h = std::min<double>(natural.height(), frame.height());
        const double x = hugRight ? frame.right() - notchPadding - w : frame.left() + notchPadding;
        side->setGeometry(QRectF(x, frame.top() + (frame.height() - h) / 2, w, h).toRect());
    };
    fit(left_, frames.left, true);
    fit(right_, frames.right, false);
}
