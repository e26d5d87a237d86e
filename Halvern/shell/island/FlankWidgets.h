#pragma once

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <initializer_list>

// Small widgets the compact flanks are made of.

// Pieces side by side, centred vertically; hidden pieces take no room. It asks its parent to
// measure again whenever its own natural size may have changed.
class FlankRow final : public QWidget {
public:
    FlankRow(int spacing, std::initializer_list<QWidget*> items)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return handled;
    }
};

// A small picture, fitted into a square of `side` and centred.
class IconImage final : public QWidget {
public:
    IconImage(QImage image, int side)
        : image_(std::move(image))
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = image_.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                          image_);
    }

private:
    QImage image_;
};

// A round dot of `side` points in one colour: the tint beside an app's time in front, the state
// light of a panel, the mark of an offered update.
class ColorDot final : public QWidget {
public:
    ColorDot(QColor color, int side)
        : color_(std::move(color))
    {
        setFixedSize(side, side);
    }

    void setColor(const QColor& color)
    {
        if (color == color_) return;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};
