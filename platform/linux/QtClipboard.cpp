#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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
