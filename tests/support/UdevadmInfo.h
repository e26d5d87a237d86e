#pragma once

#include "platform/InputDeviceWatch.h"

#include <QString>
#include <QStringList>

// The device record in what `udevadm info -q all -a <device>` prints: "P:" gives the path under
// /sys, each "E:" line a property, and the ATTR{...}=="..." lines of the device itself (not those
// of its parents, ATTRS) its attributes. Other lines are skipped.
inline InputDeviceRecord parseUdevadmInfo(const QString& text)
{
    InputDeviceRecord record;
    bool inDevice = false;  // reading the attribute walk's first block
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("P: "))) {
            record.syspath = QStringLiteral("/sys") + line.mid(3);
        } else if (line.startsWith(QLatin1String("E: "))) {
            const QString entry = line.mid(3);
            const qsizetype equals = entry.indexOf(u'=');
            if (equals > 0) record.properties[entry.left(equals)] = entry.mid(equals + 1);
        } else if (line.startsWith(QLatin1String("looking at device"))) {
            inDevice = true;
        } else if (line.startsWith(QLatin1String("looking at parent device"))) {
            inDevice = false;
        } else if (inDevice && line.startsWith(QLatin1String("ATTR{"))) {
            const qsizetype close = line.indexOf(QLatin1String("}==\""));
            if (close < 0 || !line.endsWith(u'"') || line.size() < close + 5) continue;
            record.attributes[line.mid(5, close - 5)] = line.mid(close + 4, line.size() - close - 5);
        }
    }
    return record;
}
