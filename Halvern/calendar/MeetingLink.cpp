#include "calendar/MeetingLink.h"

#include <algorithm>
#include <array>

namespace {

// The web domains the meeting services serve their links under: Zoom, Google Meet, Teams for
// work and for personal accounts, Webex, Whereby, Jitsi Meet, Chime, Around, GoTo Meeting,
// BlueJeans.
constexpr std::array<const char*, 11> kMeetingDomains{
    "zoom.us",     "meet.google.com", "teams.microsoft.com", "teams.live.com",  "webex.com",     "whereby.com",
    "meet.jit.si", "chime.aws",       "around.co",           "gotomeeting.com", "bluejeans.com",
};
// Schemes of the meeting apps' own links.
constexpr std::array<const char*, 3> kMeetingSchemeWords{"zoom", "msteams", "webex"};

bool isWebScheme(const QString& scheme) { return scheme == u"https" || scheme == u"http"; }

bool isAppMeetingScheme(const QString& scheme)
{
    return scheme == u"zoommtg" || scheme == u"zoomus" || scheme == u"msteams";
}

// Characters that end a link written in text.
bool endsLink(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u'`' || c == u'{' || c == u'}' ||
           c == u'|' || c == u'\\' || c == u'^' || c.category() == QChar::Other_Control;
}

bool isSchemeChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           c == u'.';
}

// Schemes whose links are written without "//".
bool isOpaqueScheme(const QString& scheme)
{
    return scheme == u"msteams" || scheme == u"mailto" || scheme == u"tel" || scheme == u"sip";
}

// Drops sentence punctuation and closing brackets with no opening one from the end of a link.
QString trimLinkEnd(QString link)
{
    while (!link.isEmpty()) {
        const QChar last = link.back();
        if (QStringView(u".,;:!?*").contains(last)) {
            link.chop(1);
        } else if (last == u')' || last == u']') {
            const QChar open = last == u')' ? u'(' : u'[';
            if (link.count(open) >= link.count(last)) break;
            link.chop(1);
        } else {
            break;
        }
    }
    return link;
}

}  // namespace

bool isOpenableMeetingLink(const QUrl& url)
{
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme)) return !url.host().isEmpty();
    return isAppMeetingScheme(scheme) && !url.toString(QUrl::RemoveScheme).isEmpty();
}

bool hostIsWithinDomain(const QString& host, const QString& domain)
{
    if (domain.isEmpty()) return false;
    if (host.compare(domain, Qt::CaseInsensitive) == 0) return true;
    return host.size() > domain.size() && host.endsWith(domain, Qt::CaseInsensitive) &&
           host.at(host.size() - domain.size() - 1) == u'.';
}

bool isMeetingLink(const QUrl& url)
{
    const QString host = url.host();
    if (std::any_of(kMeetingDomains.begin(), kMeetingDomains.end(),
                    [&](const char* domain) { return hostIsWithinDomain(host, QLatin1String(domain)); }))
        return true;
    const QString scheme = url.scheme().toLower();
    return std::any_of(kMeetingSchemeWords.begin(), kMeetingSchemeWords.end(),
                       [&](const char* word) { return scheme.contains(QLatin1String(word)); });
}

QList<QUrl> findLinks(const QString& text)
{
    QList<QUrl> links;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // A link starts at a word's start: a scheme then ':', or "www.".
        if (i > 0 && (isSchemeChar(text.at(i - 1)) || text.at(i - 1) == u'/' || text.at(i - 1) == u'@')) {
            ++i;
            continue;
        }
        qsizetype bodyStart = -1;
        QString prefix;
        if (text.at(i).isLetter() && text.at(i).unicode() < 128) {
            qsizetype j = i;
            while (j < n && isSchemeChar(text.at(j))) ++j;
            // Looked at in place: notes run to megabytes of words, few of them links.
            const QStringView word = QStringView(text).mid(i, j - i);
            if (j < n && text.at(j) == u':') {
                if (QStringView(text).mid(j + 1).startsWith(u"//") && j + 3 < n && !endsLink(text.at(j + 3)))
                    bodyStart = j;
                else if (isOpaqueScheme(word.toString().toLower()) && j + 1 < n && !endsLink(text.at(j + 1)))
                    bodyStart = j;
            } else if (word.startsWith(u"www.", Qt::CaseInsensitive) && word.size() > 4) {
                bodyStart = i;
                prefix = QStringLiteral("https://");
            }
        }
        if (bodyStart < 0) {
            ++i;
            continue;
        }
        qsizetype end = bodyStart;
        while (end < n && !endsLink(text.at(end))) ++end;
        const QString written = trimLinkEnd(text.mid(i, end - i));
        const QUrl url(prefix + written, QUrl::TolerantMode);
        if (url.isValid() && !url.scheme().isEmpty()) links.append(url);
        i = std::max(end, i + 1);
    }
    return links;
}

std::optional<QUrl> meetingLinkOf(const QString& urlField, const QString& location, const QString& notes)
{
    const QString field = urlField.trimmed();
    if (!field.isEmpty()) {
        const QUrl url(field, QUrl::StrictMode);
        if (isMeetingLink(url) && isOpenableMeetingLink(url)) return url;
    }
    QStringList parts;
    if (!location.isEmpty()) parts << location;
    if (!notes.isEmpty()) parts << notes;
    std::optional<QUrl> firstOpenable;
    for (const QUrl& url : findLinks(parts.join(u'\n'))) {
        if (!isOpenableMeetingLink(url)) continue;
        if (isMeetingLink(url)) return url;
        if (!firstOpenable) firstOpenable = url;
    }
    return firstOpenable;
}
