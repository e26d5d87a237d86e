#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

class SettingsText;

// A small button drawn in the settings' own dark style, like its switches: a rounded capsule a
// shade lighter than the row, lighter still while hovered or pressed, dimmed while disabled,
// with the accent's focus ring. Its title is shown literally ("&" stays "&").
class SettingsButton final : public QPushButton {
    Q_OBJECT
public:
    static constexpr double capsuleHeight = 24;
    static constexpr double capsuleRadius = 7;
    static constexpr double textPadding = 12;

    explicit SettingsButton(const QString& title, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the capsule is drawn: inside the button, room left around it for the focus ring.
    QRectF capsule() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// A row that offers one action: a coloured symbol, a title over a wrapping subtitle, and a
// button at the trailing edge. It grows with its subtitle.
class ActionRow final : public QWidget {
    Q_OBJECT
public:
    ActionRow(QString symbol, QColor symbolColor, QString title, QString subtitle, QString buttonTitle, bool divider,
              std::function<void()> action, QWidget* parent = nullptr);

    SettingsText* titleText() const { return title_; }
    SettingsText* subtitleText() const { return subtitle_; }
    SettingsButton* button() const { return button_; }
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setSymbol(const QString& symbol, const QColor& color);
    QColor symbolColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* symbol_;
    SettingsText* title_;
    SettingsText* subtitle_;
    SettingsButton* button_;
    bool divider_;
};
