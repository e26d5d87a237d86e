#include "platform/Clipboard.h"
#include "platform/linux/QtClipboard.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

Q_LOGGING_CATEGORY(lcClipboard, "com.ardwent.halvern.clipboard")

std::unique_ptr<Clipboard> Clipboard::create()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::make_unique<QtClipboard>();
    qCInfo(lcClipboard) << "no clipboard without a GUI application; copies are not captured";
    return std::make_unique<UnavailableClipboard>();
}

void UnavailableClipboard::setContent(QMimeData* content) { delete content; }
