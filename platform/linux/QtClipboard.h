#pragma once

#include "platform/Clipboard.h"

class QMimeData;

// The application's QClipboard. Qt learns of a new owner from the window system (XFixes on
// X11) and says so with dataChanged; a change while this process owns the clipboard is ours
// and is not counted. The content is fetched from its owner only when a type is asked for.
class QtClipboard final : public Clipboard {
public:
    explicit QtClipboard(QObject* parent = nullptr);
    bool isAvailable() const override { return true; }
    quint64 changeCount() const override { return changeCount_; }
    QStringList formats() const override;
    QByteArray data(const QString& mimeType) const override;
    void setContent(QMimeData* content) override;

private:
    void clipboardChanged();

    quint64 changeCount_ = 0;
};
