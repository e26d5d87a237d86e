#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// A page's coloured icon tile: a rounded square of `color` with a gloss and a fine border,
// and the symbol in white; the symbol "google.drive" draws the Drive mark instead.
class SettingsIconTile final : public QWidget {
    Q_OBJECT
public:
    SettingsIconTile(QString symbol, QColor color, double size, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    QColor color() const { return color_; }
    double tileSize() const { return size_; }
    void setTile(const QString& symbol, const QColor& color);

    // Draws a tile of edge `size` with its top-left corner at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, const QString& symbol, const QColor& color,
                      double size);
    // The special symbol that draws the Drive mark, and the share of the tile it takes.
    static constexpr const char* kDriveSymbol = "google.drive";
    static constexpr double kDriveMarkShare = 0.56;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor color_;
    double size_;
};
