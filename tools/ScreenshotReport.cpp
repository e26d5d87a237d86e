#include "ScreenshotReport.h"

#include <QTextStream>

void ScreenshotReport::state(const QString& name, const QString& problem)
{
    state(name, problem.isEmpty(), problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
}

bool ScreenshotReport::state(const QString& name, bool ok, const QString& detail)
{
    QTextStream(stdout) << name << ": " << (ok ? "ok" : "mismatch") << detail << Qt::endl;
    if (!ok) ++mismatches_;
    return ok;
}
