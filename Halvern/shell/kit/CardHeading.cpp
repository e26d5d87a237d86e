#include "shell/kit/CardHeading.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double kTitleSize = 15;
constexpr double kSubtitleSize = 11;
constexpr double kTitleSpacing = 2;
}  // namespace

namespace CardHeading {

QFont titleFont() { return IslandLabel::font(kTitleSize, QFont::DemiBold); }
QFont subtitleFont() { return IslandLabel::font(kSubtitleSize, QFont::Normal); }

double height() { return QFontMetricsF(titleFont()).height() + kTitleSpacing + QFontMetricsF(subtitleFont()).height(); }

void paint(QPainter& painter, double left, double right, const QString& title, const QString& subtitle)
{
    const QFont titleFont = CardHeading::titleFont();
    const QFont subtitleFont = CardHeading::subtitleFont();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const double width = std::max(0.0, right - left);
    painter.setFont(titleFont);
    painter.setPen(IslandTheme::primary());
    painter.drawText(QRectF(left, 0, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title.simplified(), Qt::ElideRight, width));
    painter.setFont(subtitleFont);
    painter.setPen(IslandTheme::secondaryText());
    painter.drawText(QRectF(left, titleMetrics.height() + kTitleSpacing, width, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(subtitle.simplified(), Qt::ElideRight, width));
}

}  // namespace CardHeading
