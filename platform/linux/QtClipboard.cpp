#include "platform/linux/QtClipboard.h"

#include <QClipboard>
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

QtClipboard::QtClipboard(QObject* parent)
    : Clipboard(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &QtClipboard::clipboardChanged);
}

void QtClipboard::clipboardChanged()
{
    if (QGuiApplication::clipboard()->ownsClipboard()) return;
    ++changeCount_;
    emit changed();
}

QStringList QtClipboard::formats() const
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    return content ? content->formats() : QStringList();
}

QByteArray QtClipboard::data(const QString& mimeType) const
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    return content ? content->data(mimeType) : QByteArray();
}

void QtClipboard::setContent(QMimeData* content) { QGuiApplication::clipboard()->setMimeData(content); }
