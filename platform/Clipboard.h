#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>

class QMimeData;

// The desktop's clipboard as the tray reads it: a count of the changes made by other programs,
// followed through the window system's reports (no poll), the types the current content is
// offered in, and the bytes of one type at a time, fetched only when asked for.
class Clipboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Clipboard() override = default;

    // Whether a clipboard can be read at all; an unavailable layer never changes.
    virtual bool isAvailable() const = 0;
    // Moves by one for each new content another program puts on the clipboard; our own writes
    // do not move it.
    virtual quint64 changeCount() const = 0;
    // The MIME types the current content is offered in; empty when the clipboard is empty.
    virtual QStringList formats() const = 0;
    // The current content in `mimeType`; empty when it is not offered. Each call asks the owner.
    virtual QByteArray data(const QString& mimeType) const = 0;
    // Puts `content` on the clipboard as ours (taking it over); the change count stays.
    virtual void setContent(QMimeData* content) = 0;

    // The clipboard of the running Qt application, or an unavailable one without a GUI
    // application (logged once).
    static std::unique_ptr<Clipboard> create();

signals:
    // Another program put new content on the clipboard (the change count has moved).
    void changed();
};

// No clipboard to read: empty, never changes, writes go nowhere.
class UnavailableClipboard final : public Clipboard {
public:
    using Clipboard::Clipboard;
    bool isAvailable() const override { return false; }
    quint64 changeCount() const override { return 0; }
    QStringList formats() const override { return {}; }
    QByteArray data(const QString&) const override { return {}; }
    void setContent(QMimeData* content) override;
};
