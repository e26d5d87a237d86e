#include "sensing/SystemTelemetryEvent.h"

#include <algorithm>
#include <cmath>

QString BatterySnapshot::statusText() const
{
    const QString percent = QString::number(std::lround(level * 100)) + u'%';
    if (isCharging) return percent + QStringLiteral(" \u00B7 charging");
    if (!timeRemaining || !std::isfinite(*timeRemaining) || *timeRemaining <= 0)
        return percent + QStringLiteral(" remaining");

    // Capped far beyond any battery's life, so that a wild estimate cannot overflow.
    const auto seconds = static_cast<long long>(std::min(*timeRemaining, 1e12));
    const long long hours = seconds / 3600;
    const long long minutes = seconds % 3600 / 60;
    const QString left =
        hours > 0 ? QStringLiteral("%1h %2m").arg(hours).arg(minutes) : QStringLiteral("%1m").arg(minutes);
    return percent + QStringLiteral(" \u00B7 ") + left + QStringLiteral(" remaining");
}

AudioSnapshot AudioSnapshot::of(const AudioOutput::State& output)
{
    if (!output.available) return {};
    const double volume = std::isfinite(output.volume) ? output.volume : 0.5;
    return {std::clamp(volume, 0.0, 1.0), output.muted || volume <= 0.0001, displayName(output.name)};
}

QString AudioSnapshot::displayName(const QString& name)
{
    QString plain;
    // By code point, so that a lone surrogate half (not a character) goes too.
    // Only the head can be shown; a name of megabytes is not converted whole.
    for (const char32_t c : name.left(kMaxNameLength * 4).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c)) {
            plain += u' ';  // tabs and line breaks too: one line of text, words kept apart
        } else if (category != QChar::Other_Control && category != QChar::Other_Format &&
                   category != QChar::Other_Surrogate) {
            plain += QString::fromUcs4(&c, 1);
        }
    }
    plain = plain.simplified();
    if (plain.size() > kMaxNameLength) {
        // Cut whole characters only, and show that something was cut.
        qsizetype end = kMaxNameLength - 1;
        if (plain.at(end - 1).isHighSurrogate()) --end;
        plain = plain.left(end).trimmed() + QChar(0x2026);
    }
    return plain.isEmpty() ? AudioSnapshot{}.deviceName : plain;
}

BatterySnapshot BatterySnapshot::of(const PowerSource::State& power)
{
    if (!power.hasBattery) return {};
    return {std::isfinite(power.level) ? std::clamp(power.level, 0.0, 1.0) : 1.0, power.isCharging, power.isPluggedIn,
            power.timeToEmpty};
}
