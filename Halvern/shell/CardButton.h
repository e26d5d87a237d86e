#pragma once

#include <QAbstractButton>
#include <QColor>

// A large button of an expanded card: a rounded plate in `fill` with an optional symbol and a
// label in `labelColor`. With a text it is as wide as its label needs (or as its layout
// stretches it); with a symbol alone it is a square.
class CardButton final : public QAbstractButton {
    Q_OBJECT
public:
    CardButton(QString symbol, QString text, QColor fill, QColor labelColor, QWidget* parent = nullptr);

    static constexpr double height = 30;

    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor fill_;
    QColor labelColor_;
};
