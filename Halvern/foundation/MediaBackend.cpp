#include "foundation/MediaBackend.h"

#include <QByteArray>
#include <QtGlobal>

void MediaBackend::choose()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
        return true;
    }();
    Q_UNUSED(chosen);
}
