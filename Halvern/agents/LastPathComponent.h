#pragma once

#include <QString>
#include <QStringList>

// The last component of a path as the agents write it ("/home/ada/lumen/" gives "lumen"); the
// path itself when it has none.
inline QString lastPathComponent(const QString& path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}
