#pragma once

#include <QString>
#include <QWidget>

// A small value beside a slider: semibold text on a faint rounded chip, its digits in cells
// of one width so a changing number keeps its place.
class ValueChip final : public QWidget {
    Q_OBJECT
public:
    explicit ValueChip(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
