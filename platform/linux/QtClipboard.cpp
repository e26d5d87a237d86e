#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QtGui/private/qinternalmimedata_p.h>

Q_LOGGING_CATEGORY(lcClipboard, "com.ardwent.halvern.clipboard")

namespace {

// The types the owner of the clipboard offers, as it offers them. Asked for its types, Qt's
// content for another program's clipboard adds one of its own when an offered type is an image
// it can read, and to know which those are it loads every image decoder it has, even for an
// empty clipboard, as a session starts with (reading any content loads them all the same). Its
// own list is protected; a class of ours may name it.
struct OfferedTypes final : QInternalMimeData {
    static QStringList of(const QInternalMimeData& content) { return (content.*&OfferedTypes::formats_sys)(); }
};

}  // namespace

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
    if (!content) return {};
    if (const auto* offered = qobject_cast<const QInternalMimeData*>(content)) return OfferedTypes::of(*offered);
    return content->formats();
}

QByteArray QtClipboard::data(const QString& mimeType) const
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    return content ? content->data(mimeType) : QByteArray();
}

void QtClipboard::setContent(QMimeData* content) { QGuiApplication::clipboard()->setMimeData(content); }
