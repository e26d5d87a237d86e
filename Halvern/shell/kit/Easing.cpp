#include "shell/kit/Easing.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

namespace Easing {

double easeOut(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

}  // namespace Easing
