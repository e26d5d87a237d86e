#include "platform/DesktopNames.h"

#include <QList>

#include <algorithm>

bool currentDesktopNames(const QByteArray& currentDesktop, QByteArrayView desktop)
{
    const QList<QByteArray> names = currentDesktop.split(':');
    return std::any_of(names.begin(), names.end(),
                       [desktop](const QByteArray& name) { return name.compare(desktop, Qt::CaseInsensitive) == 0; });
}
