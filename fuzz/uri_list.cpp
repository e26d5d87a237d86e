// A text/uri-list as a drag source sends it, and the filter that keeps only the existing local
// files and folders among its URLs, and says which it left out for paths that are no UTF-8.
#include "FuzzInput.h"

#include "core/FileDropController.h"
#include "foundation/VisibleText.h"
#include "platform/UriList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QList<QUrl> urls = UriList::parse(bytes);
    LUMEVA_FUZZ_CHECK(urls.size() <= bytes.count('\n') + 1);
    for (const QUrl& url : urls) LUMEVA_FUZZ_CHECK(url.isValid() && !url.isRelative());

    QStringList unnamed;
    const QList<QUrl> files = FileDropController::existingLocalFiles(urls, nullptr, &unnamed);
    LUMEVA_FUZZ_CHECK(files.size() + unnamed.size() <= urls.size());
    // What is said of a path nobody can name hides nothing: no control, no invisible character.
    for (const QString& part : unnamed) {
        for (const QChar c : part) {
            LUMEVA_FUZZ_CHECK(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
        }
    }
    // Raw bytes, shown: what is not UTF-8 never reads back as the same bytes, and what is shows
    // as its text does, a byte order mark included.
    const QString shown = visibleBytes(bytes, true);
    if (!isValidUtf8(bytes)) LUMEVA_FUZZ_CHECK(QString::fromUtf8(bytes).toUtf8() != bytes);
    if (isValidUtf8(bytes) && !bytes.startsWith("\xEF\xBB\xBF"))
        LUMEVA_FUZZ_CHECK(shown == visibleText(QString::fromUtf8(bytes), true));
    for (const QUrl& file : files) {
        LUMEVA_FUZZ_CHECK(file.isLocalFile() && file.host().isEmpty());
        const QFileInfo info(file.toLocalFile());
        LUMEVA_FUZZ_CHECK(info.isFile() || info.isDir());
        LUMEVA_FUZZ_CHECK(info.canonicalFilePath() == file.toLocalFile());
    }
    LUMEVA_FUZZ_CHECK(FileDropController::existingLocalFiles(files) == files);
    return 0;
}
