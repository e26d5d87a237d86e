#pragma once

#include "settings/SettingsBinding.h"
#include "settings/SettingsRow.h"

#include <QAbstractButton>

// A painted switch in the small control size: the accent colour when on. It follows its
// binding, also when the value changes elsewhere; a click, or Space while it has focus,
// writes the flipped value. Disabled, it keeps showing its value and cannot be flipped.
// Unavailable (this computer lacks what it switches), it is disabled and drawn off, whatever
// the stored value, which it keeps.
class SettingsSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(SettingsBinding<bool> isOn, QWidget* parent = nullptr);

    void setUnavailable(bool unavailable);
    bool isUnavailable() const { return unavailable_; }
    // Whether the switch is drawn on.
    bool showsOn() const { return isChecked() && !unavailable_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void follow();

    SettingsBinding<bool> isOn_;
    bool unavailable_ = false;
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
