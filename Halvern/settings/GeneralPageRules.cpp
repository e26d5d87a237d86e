#include "settings/GeneralPageRules.h"

QString motionSelection(double animationSpeed)
{
    if (animationSpeed >= 0.5) return QStringLiteral("smooth");
    if (animationSpeed <= 0.28) return QStringLiteral("instant");
    return QStringLiteral("fast");
}

double animationSpeedForMotion(QStringView tileID)
{
    if (tileID == u"smooth") return 0.55;
    if (tileID == u"instant") return 0.24;
    return 0.4;
}
