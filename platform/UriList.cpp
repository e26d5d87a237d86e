#include "platform/UriList.h"

#include <algorithm>

namespace UriList {

QList<QUrl> parse(const QByteArray& bytes)
{
    QByteArrayView text(bytes);
    if (text.size() > kMaxBytes) {
        // Whatever follows the last whole line within the limit could be half a URI that still
        // parses, naming another file.
        text = text.first(kMaxBytes);
        const qsizetype lastBreak = text.lastIndexOf('\n');
        text = text.first(lastBreak < 0 ? 0 : lastBreak);
    }
    // Some programs end the list with a NUL, as if it were a C string.
    while (text.endsWith('\0')) text.chop(1);

    QList<QUrl> urls;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#') || line.contains('\0')) continue;
        const QUrl url = QUrl::fromEncoded(line.toByteArray());
        if (url.isValid() && !url.isRelative()) urls.append(url);
    }
    return urls;
}

bool carriesFiles(const QList<QUrl>& urls)
{
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace UriList
