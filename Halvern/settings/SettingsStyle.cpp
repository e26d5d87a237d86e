#include "settings/SettingsStyle.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace SettingsStyle {

QFont font(double size, QFont::Weight weight) { return IslandLabel::font(size, weight); }

QColor primaryText() { return white(0.92); }
QColor secondaryText() { return white(0.55); }
QColor rowTitle() { return white(0.92); }
QColor white(double opacity) { return IslandTheme::white(opacity); }
QColor accent() { return IslandTheme::accent(); }
QColor errorText() { return QColor::fromRgbF(0.95f, 0.42f, 0.35f); }

void paintDivider(QPainter& painter, const QWidget& row)
{
    painter.fillRect(QRectF(kRowInset, row.height() - 1, row.width() - kRowInset, 1), white(0.06));
}

void paintFocusRing(QPainter& painter, const QRectF& shape, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap), radius + kFocusGap,
                            radius + kFocusGap);
    painter.restore();
}

QString literalButtonText(const QString& text)
{
    QString literal = text;
    return literal.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void applyDarkPalette(QWidget& widget)
{
    QPalette palette;
    const QColor window = QColor::fromRgbF(0.085, 0.085, 0.085);
    const QColor base = QColor::fromRgbF(0.13, 0.13, 0.13);
    const QColor text = white(0.92);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor::fromRgbF(0.16, 0.16, 0.16));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, white(0.4));
    palette.setColor(QPalette::Button, QColor::fromRgbF(0.2, 0.2, 0.2));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgbF(0.18, 0.18, 0.18));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent());
    palette.setColor(QPalette::Light, QColor::fromRgbF(0.3, 0.3, 0.3));
    palette.setColor(QPalette::Midlight, QColor::fromRgbF(0.25, 0.25, 0.25));
    palette.setColor(QPalette::Mid, QColor::fromRgbF(0.16, 0.16, 0.16));
    palette.setColor(QPalette::Dark, QColor::fromRgbF(0.06, 0.06, 0.06));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, white(0.35));
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, white(0.25));
    widget.setPalette(palette);
}

}  // namespace SettingsStyle
