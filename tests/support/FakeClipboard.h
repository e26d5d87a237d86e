#pragma once

#include "platform/Clipboard.h"

#include <QMap>
#include <QMimeData>

// A clipboard the test fills: each `copy` is a change by another program. It counts the reads
// of each type, so a test sees what was fetched.
class FakeClipboard final : public Clipboard {
public:
    using Clipboard::Clipboard;
    bool isAvailable() const override { return true; }
    quint64 changeCount() const override { return changeCount_; }
    QStringList formats() const override { return content_.keys(); }
    QByteArray data(const QString& mimeType) const override
    {
        ++reads[mimeType];
        return content_.value(mimeType);
    }
    void setContent(QMimeData* content) override
    {
        content_.clear();
        for (const QString& format : content->formats()) content_.insert(format, content->data(format));
        delete content;
        ++ownWrites;
    }

    // Another program copies `content` (type to bytes).
    void copy(QMap<QString, QByteArray> content)
    {
        content_ = std::move(content);
        ++changeCount_;
        emit changed();
    }
    void copyText(const QString& text) { copy({{QStringLiteral("text/plain"), text.toUtf8()}}); }

    mutable QMap<QString, int> reads;
    int ownWrites = 0;

private:
    QMap<QString, QByteArray> content_;
    quint64 changeCount_ = 0;
};
