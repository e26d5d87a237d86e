#include "shell/kit/ElapsedTimeLabel.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "skins/SkinFormat.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

ElapsedTimeLabel::ElapsedTimeLabel(Scheduler& scheduler, double fontSize, double opacity, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , label_(new IslandLabel({}, QStringLiteral("0:00"), {fontSize, QFont::DemiBold, IslandTheme::white(opacity), true},
                             this))
{
    // Room for any time under an hour, so the count never changes the width around it.
    label_->reserveWidthOf({QStringLiteral("88:88")});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
}

QString ElapsedTimeLabel::textFor(const QDateTime& start, const QDateTime& now)
{
    return SkinFormat::shortDuration(std::max(0.0, start.msecsTo(now) / 1000.0));
}

void ElapsedTimeLabel::setStart(const std::optional<QDateTime>& start)
{
    start_ = start;
    refresh();
    updateTicking();
}

QString ElapsedTimeLabel::text() const { return label_->text(); }

QSize ElapsedTimeLabel::sizeHint() const { return label_->sizeHint(); }

void ElapsedTimeLabel::refresh()
{
    if (start_) label_->setText(textFor(*start_, scheduler_.clock().wallNow()));
}

bool ElapsedTimeLabel::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) updateTicking();
    return handled;
}

void ElapsedTimeLabel::updateTicking()
{
    if (start_ && isVisible()) {
        if (!tick_.isActive()) {
            refresh();
            tick_ = scheduler_.every(1.0, [this] { refresh(); });
        }
    } else {
        tick_.cancel();
    }
}
