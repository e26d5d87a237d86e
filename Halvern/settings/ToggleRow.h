#pragma once

#include "settings/SettingsBinding.h"
#include "settings/SettingsRow.h"

#include <QAbstractButton>

// A painted switch in the small control size: the accent colour when on. It follows its
// binding, also when the value changes elsewhere; a click, or Space while it has focus,
// writes the flipped value. Disabled, it keeps showing its value and cannot be flipped.
class SettingsSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(SettingsBinding<bool> isOn, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void follow();

    SettingsBinding<bool> isOn_;
};

// A row with a title, an optional help and a switch bound to a setting.
class ToggleRow final : public SettingsRow {
    Q_OBJECT
public:
    ToggleRow(QString title, std::optional<QString> help, bool divider, SettingsBinding<bool> isOn,
              QWidget* parent = nullptr);

    SettingsSwitch* toggle() const { return switch_; }
    bool isOn() const;

private:
    SettingsSwitch* switch_;
};
