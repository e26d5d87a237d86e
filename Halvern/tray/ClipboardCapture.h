#pragma once

#include "tray/CapturedItems.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clipboard;
class TextRecognizer;
class TrayStore;

// Files what other programs copy into the tray. It follows the clipboard's change reports (no
// poll, no timer): for each change it looks at the offered types once, reads only the type it
// chooses, makes the items and inserts them through the store. Content that marks itself as
// the tray's own, as secret or as short-lived is left alone, and no content is ever logged.
class ClipboardCapture final : public QObject {
    Q_OBJECT
public:
    // The type the tray's own clipboard writes carry, with the payload "1".
    static const QString selfMarkerType;
    // Types by which other programs ask not to be recorded.
    static const QString concealedType;
    static const QString transientType;
    // Password managers on KDE mark their copies with this type, holding "secret".
    static const QString passwordManagerHintType;

    // Copied images are kept as blobs in the store's folder.
    ClipboardCapture(TrayStore& store, Clipboard& clipboard, TextRecognizer& recognizer, QObject* parent = nullptr);

    // The app in front at the moment of a capture; none known when not set.
    std::function<CaptureSource()> sourceApp;

    // Captures what is on the clipboard now, then each change; once.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Starts text recognition for an image or screenshot item of the store; the words found
    // are given to the item if it is still in the tray when they come.
    void recognizeText(const TrayItem& item);

private:
    void clipboardChanged();
    void capture();
    // The image among the offered `types` as PNG bytes: PNG as offered, or another type Qt
    // decodes re-encoded; none when there is no image or it does not decode.
    std::optional<QByteArray> imageData(const QStringList& types) const;
    // A new image item with its blob written, or none when the image is already in the tray
    // (moved to the front instead) or the blob cannot be written.
    std::optional<TrayItem> makeImageItem(const QByteArray& png, const CaptureSource& source);
    // The existing local files among the copied locations, in their order.
    QStringList existingLocalFiles() const;
    // Inserts file items so that the first file ends up in front; the item of the last insertion.
    std::optional<TrayItem> insertFiles(const QStringList& paths, const CaptureSource& source);
    void recognize(const TrayItem& item, const QByteArray& png);

    TrayStore& store_;
    Clipboard& clipboard_;
    TextRecognizer& recognizer_;
    bool running_ = false;
    quint64 changeCount_ = 0;
};
