#include "foundation/ToolTipText.h"

QString literalToolTip(const QString& text)
{
    if (text.isEmpty()) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}
