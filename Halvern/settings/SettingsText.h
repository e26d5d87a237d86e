#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A text of the settings window, always shown as plain text (no rich-text guess, an "&" is
// an "&"). On one line it is cut with an ellipsis when narrower than the text; wrapping, it
// takes as many lines as the text needs at the width it is given.
class SettingsText final : public QWidget {
    Q_OBJECT
public:
    enum class Lines { one, wrap };

    SettingsText(QString text, QFont font, QColor color, Lines lines = Lines::one, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The text as drawn now: elided on one line, whole when wrapping.
    QString shownText() const;
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setTextFont(const QFont& font);
    const QFont& textFont() const { return font_; }
    QColor color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return lines_ == Lines::wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void claimHeight();

    QString text_;
    QFont font_;
    QColor color_;
    Lines lines_;
};
