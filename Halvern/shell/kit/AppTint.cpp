#include "shell/kit/AppTint.h"

#include "notifications/AppIconProvider.h"
#include "shell/kit/IslandTheme.h"

#include <QHash>

#include <algorithm>

namespace {

const QHash<QString, QColor>& curated()
{
    static const QHash<QString, QColor> colours = [] {
        const struct {
            const char* bundleID;
            float red, green, blue;
        } rows[] = {
            {"com.apple.dt.Xcode", 0.09f, 0.52f, 0.98f},
            {"com.figma.Desktop", 0.66f, 0.36f, 1.0f},
            {"com.microsoft.VSCode", 0.14f, 0.59f, 0.85f},
            {"com.todesktop.230313mzl4w4u92", 0.36f, 0.36f, 0.9f},
            {"com.tinyspeck.slackmacgap", 0.36f, 0.19f, 0.55f},
            {"com.hnc.Discord", 0.35f, 0.4f, 0.95f},
            {"us.zoom.xos", 0.16f, 0.47f, 1.0f},
            {"com.microsoft.teams2", 0.36f, 0.4f, 0.8f},
            {"com.microsoft.teams", 0.36f, 0.4f, 0.8f},
            {"com.apple.Terminal", 0.3f, 0.78f, 0.45f},
            {"com.googlecode.iterm2", 0.3f, 0.78f, 0.45f},
            {"org.gnome.Terminal", 0.3f, 0.78f, 0.45f},
            {"org.kde.konsole", 0.3f, 0.78f, 0.45f},
            {"kitty", 0.3f, 0.78f, 0.45f},
            {"Alacritty", 0.3f, 0.78f, 0.45f},
            {"xterm", 0.3f, 0.78f, 0.45f},
            {"com.apple.Safari", 0.16f, 0.55f, 1.0f},
            {"com.google.Chrome", 0.26f, 0.52f, 0.96f},
            {"org.chromium.Chromium", 0.26f, 0.52f, 0.96f},
            {"com.brave.Browser", 0.98f, 0.45f, 0.22f},
            {"ai.perplexity.comet", 0.14f, 0.72f, 0.72f},
            {"company.thebrowser.Browser", 0.96f, 0.45f, 0.55f},
            {"com.microsoft.edgemac", 0.16f, 0.62f, 0.9f},
            {"com.anthropic.claudefordesktop", 0.85f, 0.47f, 0.3f},
            {"com.openai.codex", 0.36f, 0.8f, 0.62f},
            {"com.openai.chat", 0.2f, 0.78f, 0.6f},
            {"notion.id", 0.82f, 0.82f, 0.86f},
        };
        QHash<QString, QColor> table;
        for (const auto& row : rows)
            table.insert(QString::fromLatin1(row.bundleID), QColor::fromRgbF(row.red, row.green, row.blue));
        return table;
    }();
    return colours;
}

}  // namespace

std::optional<QColor> AppTint::fromIcon(const QImage& icon)
{
    if (icon.isNull() || icon.width() <= 0 || icon.height() <= 0) return std::nullopt;
    const QImage pixels = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
        }
    }
    const double count = static_cast<double>(pixels.width()) * pixels.height();
    // The average is taken as one 8-bit pixel, as a one-pixel render of the mean would give it.
    const auto channel = [count](quint64 sum) { return qRound(static_cast<double>(sum) / count); };
    const QColor average = QColor::fromRgb(channel(red), channel(green), channel(blue));
    // Greys have no hue (Qt says -1); they take hue 0, as red.
    const float hue = std::max(average.hsvHueF(), 0.0f);
    const float saturation = std::clamp(average.hsvSaturationF(), 0.45f, 0.9f);
    const float brightness = std::max(average.valueF(), 0.75f);
    return QColor::fromHsvF(hue, saturation, brightness);
}

QColor AppTint::tint(const QString& bundleID, const QString& appName)
{
    if (const auto row = curated().constFind(bundleID); row != curated().constEnd()) return *row;
    struct Kept {
        QColor colour;
        QString appName;
        bool fromIcon = false;
    };
    static QHash<QString, Kept> cache = [] {
        // An icon read after the accent stood in for it gives the app its own colour.
        QObject::connect(&AppIconProvider::instance(), &AppIconProvider::arrived, [](const QString& key) {
            cache.removeIf([&](const auto& kept) {
                return !kept.value().fromIcon && AppIconProvider::isFor(key, kept.key(), kept.value().appName);
            });
        });
        return QHash<QString, Kept>();
    }();
    if (const auto cached = cache.constFind(bundleID); cached != cache.constEnd()) return cached->colour;
    const std::optional<QImage> icon = AppIconProvider::icon(bundleID, appName);
    const std::optional<QColor> colour = icon ? fromIcon(*icon) : std::nullopt;
    cache.insert(bundleID, {colour.value_or(IslandTheme::accent()), appName, colour.has_value()});
    return cache.value(bundleID).colour;
}
