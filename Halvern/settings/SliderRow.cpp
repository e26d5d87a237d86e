#include "settings/SliderRow.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "settings/ValueChip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

int SliderSteps::count() const
{
    if (!(step > 0) || !(upper > lower)) return 0;
    // A hair of tolerance, so 0.2 … 1.0 by 0.1 has its last step.
    return int(std::floor((upper - lower) / step + 1e-9));
}

int SliderSteps::position(double value) const
{
    if (!(step > 0) || !std::isfinite(value)) return 0;
    return std::clamp(int(std::lround((value - lower) / step)), 0, count());
}

double SliderSteps::value(int position) const
{
    return std::clamp(lower + std::clamp(position, 0, count()) * step, lower, std::max(lower, upper));
}

SliderRow::SliderRow(QString title, SettingsBinding<double> value, double lower, double upper, double step,
                     std::function<QString(double)> format, bool divider, QWidget* parent)
    : QWidget(parent)
    , value_(std::move(value))
    , steps_{lower, upper, step}
    , format_(std::move(format))
    , divider_(divider)
    , title_(new SettingsText(std::move(title), SettingsStyle::font(13), SettingsStyle::rowTitle(),
                              SettingsText::Lines::one, this))
    , chip_(new ValueChip(QString(), this))
    , slider_(new QSlider(Qt::Horizontal, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(SettingsStyle::kRowInset, 13, SettingsStyle::kRowInset, 13);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(title_);
    top->addStretch(1);
    top->addWidget(chip_);
    layout->addLayout(top);
    slider_->setRange(0, steps_.count());
    slider_->setSingleStep(1);
    slider_->setPageStep(std::max(1, steps_.count() / 10));
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->setTracking(true);
    layout->addWidget(slider_);

    follow();
    if (value_.watch) value_.watch(this, [this] { follow(); });
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (following_) return;
        if (value_.set) value_.set(steps_.value(position));
        follow();
    });
}

void SliderRow::follow()
{
    const double value = value_.get ? value_.get() : steps_.lower;
    following_ = true;
    slider_->setValue(steps_.position(value));
    following_ = false;
    chip_->setText(format_ ? format_(value) : QString::number(value));
}

void SliderRow::paintEvent(QPaintEvent*)
{
    if (!divider_) return;
    QPainter painter(this);
    SettingsStyle::paintDivider(painter, *this);
}
