#include "calendar/CallTexts.h"

#include <QChar>
#include <QUrl>
#include <QList>

#include <limits>

namespace callText {

namespace {

// The trimmed-away white space of a title: spaces, tabs and the other space separators, never a
// line break.
bool isSpaceSeparator(QChar ch) { return ch == u'\t' || ch.category() == QChar::Separator_Space; }

// A two-way reading of a button description: `whenTrue` is tested first, since the other word
// may be part of it ("unmute" holds "mute").
std::optional<bool> readToggle(const std::optional<QString>& description, QStringView whenTrue, QStringView whenFalse)
{
    if (!description) return std::nullopt;
    if (description->contains(whenTrue, Qt::CaseInsensitive)) return true;
    if (description->contains(whenFalse, Qt::CaseInsensitive)) return false;
    return std::nullopt;
}

}  // namespace

bool isMeetingCode(const QString& text)
{
    if (!text.contains(u'-')) return false;
    QString letters = text;
    letters.remove(u'-');
    const QList<uint> codePoints = letters.toUcs4();
    constexpr qsizetype kShortestCode = 9;
    if (codePoints.size() < kShortestCode) return false;
    for (const uint codePoint : codePoints) {
        if (!QChar::isLetter(char32_t(codePoint))) return false;
    }
    return true;
}

std::optional<QString> meetCallCode(const QString& url)
{
    // Parsed rather than searched, so the host cannot hide in a query, a user name or a longer
    // host name ("meet.google.com.example", "example.com/?to=meet.google.com/abc-defg-hij").
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != u"https" || parsed.host() != QStringView(kMeetHost))
        return std::nullopt;
    if (parsed.port() != -1 && parsed.port() != 443) return std::nullopt;
    const QString path = parsed.path();
    if (!path.startsWith(u'/')) return std::nullopt;
    const QString segment = path.mid(1).section(u'/', 0, 0);
    if (!isMeetingCode(segment)) return std::nullopt;
    return segment;
}

std::optional<bool> mutedState(const std::optional<QString>& audioDescription)
{
    return readToggle(audioDescription, u"unmute", u"mute");
}

std::optional<bool> cameraOn(const std::optional<QString>& videoDescription)
{
    return readToggle(videoDescription, u"stop video", u"start video");
}

std::optional<std::int64_t> participantCount(const std::optional<QString>& description)
{
    if (!description) return std::nullopt;
    const qsizetype word = description->lastIndexOf(QStringLiteral("participant"), -1, Qt::CaseInsensitive);
    if (word < 0) return std::nullopt;
    qsizetype end = word;
    while (end > 0 && !description->at(end - 1).isDigit()) --end;
    qsizetype start = end;
    while (start > 0 && description->at(start - 1).isDigit()) --start;
    if (start == end) return std::nullopt;

    std::int64_t count = 0;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    for (qsizetype at = start; at < end; ++at) {
        const int digit = description->at(at).digitValue();
        if (count > (kLargest - digit) / 10) return std::nullopt;
        count = count * 10 + digit;
    }
    return count;
}

std::optional<QString> cleanMeetTitle(const std::optional<QString>& title)
{
    if (!title) return std::nullopt;
    QString text = *title;
    for (const QString& prefix :
         {QStringLiteral("Meet \u2013 "), QStringLiteral("Meet - "), QStringLiteral("Google Meet")}) {
        if (text.startsWith(prefix)) text.remove(0, prefix.size());
    }
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceSeparator(text.at(start))) ++start;
    while (end > start && isSpaceSeparator(text.at(end - 1))) --end;
    text = text.mid(start, end - start);
    if (text.isEmpty() || isMeetingCode(text)) return std::nullopt;
    return text;
}

}  // namespace callText
