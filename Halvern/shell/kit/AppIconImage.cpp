#include "shell/kit/AppIconImage.h"

#include "notifications/AppIconProvider.h"

#include <QPainter>

AppIconImage::AppIconImage(QString bundleID, QString appName, int side, QWidget* fallback, QWidget* parent)
    : QWidget(parent)
    , bundleID_(std::move(bundleID))
    , appName_(std::move(appName))
    , fallback_(fallback)
{
    setFixedSize(side, side);
    if (takeIcon()) return;
    hide();
    connect(&AppIconProvider::instance(), &AppIconProvider::arrived, this, [this](const QString& key) {
        // By then this stands in its parent's layout: showing it shows no window of its own.
        if (AppIconProvider::isFor(key, bundleID_, appName_) && takeIcon() && parentWidget()) show();
    });
}

bool AppIconImage::takeIcon()
{
    const std::optional<QImage> icon = AppIconProvider::icon(bundleID_, appName_);
    if (!icon) return false;
    image_ = *icon;
    if (fallback_) fallback_->hide();
    update();
    return true;
}

void AppIconImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = image_.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                      image_);
}
