#pragma once

#include "settings/SettingsBinding.h"

#include <QString>
#include <QWidget>

#include <functional>

class QSlider;
class SettingsText;
class ValueChip;

// A slider's whole-number positions for a range of values moved in steps: position 0 is the
// lower bound, each position one step further, the last one no beyond the upper bound.
struct SliderSteps {
    double lower = 0;
    double upper = 1;
    double step = 0.1;

    int count() const;
    // The position nearest to `value`, within the slider.
    int position(double value) const;
    double value(int position) const;
};

// A titled slider bound to a setting, with a chip showing the value. The value is written
// while the slider is dragged; the chip follows it, and both follow changes made elsewhere.
class SliderRow final : public QWidget {
    Q_OBJECT
public:
    SliderRow(QString title, SettingsBinding<double> value, double lower, double upper, double step,
              std::function<QString(double)> format, bool divider, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    ValueChip* chip() const { return chip_; }
    SettingsText* titleText() const { return title_; }
    const SliderSteps& steps() const { return steps_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    SettingsBinding<double> value_;
    SliderSteps steps_;
    std::function<QString(double)> format_;
    bool divider_;
    SettingsText* title_;
    ValueChip* chip_;
    QSlider* slider_;
    bool following_ = false;
};
