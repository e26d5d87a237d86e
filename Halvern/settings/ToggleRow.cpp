#include "settings/ToggleRow.h"

#include "settings/SettingsStyle.h"
#include "shell/kit/IslandTheme.h"

#include <QPainter>

namespace {

// The small switch: a 32 × 18 track with a 14-point knob, in a box with room for the focus
// mark.
constexpr QSizeF kTrack(32, 18);
constexpr int kMargin = 4;

}  // namespace

SettingsSwitch::SettingsSwitch(SettingsBinding<bool> isOn, QWidget* parent)
    : QAbstractButton(parent)
    , isOn_(std::move(isOn))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    follow();
    if (isOn_.watch) isOn_.watch(this, [this] { follow(); });
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (isOn_.set) isOn_.set(checked);
        // What the setting holds now, also when it refused the value.
        follow();
    });
}

void SettingsSwitch::follow()
{
    const bool on = isOn_.get ? isOn_.get() : false;
    if (on != isChecked()) setChecked(on);
}

QSize SettingsSwitch::sizeHint() const
{
    return {int(kTrack.width()) + 2 * kMargin, int(kTrack.height()) + 2 * kMargin};
}

bool SettingsSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SettingsSwitch::setUnavailable(bool unavailable)
{
    unavailable_ = unavailable;
    setEnabled(!unavailable);
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF track(QPointF(kMargin, kMargin), kTrack);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(showsOn() ? SettingsStyle::accent() : SettingsStyle::white(0.16));
    painter.drawRoundedRect(track, radius, radius);
    if (isDown()) {
        painter.setBrush(IslandTheme::black(0.12));
        painter.drawRoundedRect(track, radius, radius);
    }
    const double knob = track.height() - 4;
    const double x = showsOn() ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    painter.setBrush(IslandTheme::black(0.25));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    painter.setOpacity(1);
    if (hasFocus()) SettingsStyle::paintFocusRing(painter, track, radius);
}

ToggleRow::ToggleRow(QString title, std::optional<QString> help, bool divider, SettingsBinding<bool> isOn,
                     QWidget* parent)
    : SettingsRow(std::move(title), std::move(help), divider, new SettingsSwitch(std::move(isOn)), parent)
    , switch_(static_cast<SettingsSwitch*>(trailing()))
{
}

bool ToggleRow::isOn() const { return switch_->isChecked(); }
