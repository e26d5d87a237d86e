#include "notifications/unported/BannerTree.h"

#include "notifications/NotificationSource.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kStaticText = "AXStaticText";
constexpr auto kButton = "AXButton";
constexpr int kBannerDepth = 8;
constexpr int kKeyDepth = 6;
constexpr int kTextDepth = 10;
constexpr int kCloseDepth = 5;
constexpr int kDumpDepth = 12;

using BannerTree::Element;

// Trimmed of spaces and tabs only.
QString trimmedOfSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

bool hasRole(const Element& element, const char* role)
{
    const std::optional<QString> own = element->readRole();
    return own && *own == QLatin1String(role);
}

// The plain text of the rich description, else the plain description.
std::optional<QString> description(const Element& element)
{
    if (std::optional<QString> rich = element->readAttributedDescription()) return rich;
    return element->readDescription();
}

// The first piece of the description before ", ", trimmed of spaces and tabs.
QString label(const Element& banner)
{
    const std::optional<QString> text = description(banner);
    return text ? trimmedOfSpaces(text->section(QStringLiteral(", "), 0, 0)) : QString();
}

struct StaticTexts {
    QMap<QString, QString> byId;  // the first text under each identifier
    QStringList ordered;
};

void collectStaticTexts(const Element& element, StaticTexts& texts, int depth)
{
    if (depth > kTextDepth) return;
    if (hasRole(element, kStaticText)) {
        const QString text = element->readValue().value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            texts.ordered.append(text);
            const QString id = element->readIdentifier().value_or(QString());
            if (!id.isEmpty() && !texts.byId.contains(id)) texts.byId.insert(id, text);
        }
    }
    for (const Element& child : element->readChildren()) collectStaticTexts(child, texts, depth + 1);
}

bool mentionsClose(const QString& lowerCased)
{
    return lowerCased.contains(QLatin1String("close")) || lowerCased.contains(QLatin1String("clear"));
}

void dumpTree(const Element& element, int depth, QString& out)
{
    if (depth > kDumpDepth) return;
    out += QStringLiteral("\u00B7 ").repeated(depth);
    const QString role = element->readRole().value_or(QString());
    out += u'[' + (role.isEmpty() ? QStringLiteral("?") : role) + u']';
    if (const QString subrole = element->readSubrole().value_or(QString()); !subrole.isEmpty())
        out += " sub=" + subrole;
    if (const QString id = element->readIdentifier().value_or(QString()); !id.isEmpty()) out += " id=" + id;
    if (const QString value = element->readValue().value_or(QString()); !value.isEmpty())
        out += " val=\"" + value.left(90) + u'"';
    if (const QString text = description(element).value_or(QString()); !text.isEmpty())
        out += " desc=\"" + text.left(140) + u'"';
    out += u'\n';
    for (const Element& child : element->readChildren()) dumpTree(child, depth + 1, out);
}

}  // namespace

void BannerTree::walk(const Element& element, int depth, int maxDepth, const std::function<bool(const Element&)>& visit)
{
    if (!element || depth > maxDepth) return;
    if (!visit(element)) return;
    for (const Element& child : element->readChildren()) walk(child, depth + 1, maxDepth, visit);
}

std::vector<Element> BannerTree::bannerElements(const Element& window)
{
    std::vector<Element> banners;
    walk(window, 0, kBannerDepth, [&](const Element& element) {
        const std::optional<QString> subrole = element->readSubrole();
        if (subrole && (*subrole == QLatin1String("AXNotificationCenterBanner") ||
                        *subrole == QLatin1String("AXNotificationCenterAlert"))) {
            banners.push_back(element);
            return false;
        }
        return true;
    });
    return banners;
}

QString BannerTree::key(const Element& banner)
{
    if (std::optional<QString> id = banner->readIdentifier()) return *id;
    QStringList texts;
    walk(banner, 0, kKeyDepth, [&](const Element& element) {
        if (hasRole(element, kStaticText)) {
            const QString value = element->readValue().value_or(QString());
            if (!trimmedOfSpaces(value).isEmpty()) texts.append(value);
        }
        return true;
    });
    return texts.join(u'|');
}

std::optional<CapturedBanner> BannerTree::parse(const Element& banner)
{
    StaticTexts texts;
    collectStaticTexts(banner, texts, 0);
    const QString appLabel = label(banner);
    QString title = texts.byId.value(QStringLiteral("title"));
    const QString subtitle = texts.byId.value(QStringLiteral("subtitle"));
    QString body = texts.byId.value(QStringLiteral("body"));

    if (title.isEmpty() && body.isEmpty() && !texts.ordered.isEmpty()) {
        QStringList ordered = texts.ordered;
        if (ordered.first() == appLabel) ordered.removeFirst();
        if (ordered.size() == 1) {
            body = ordered.first();
        } else if (ordered.size() > 1) {
            title = ordered.takeFirst();
            body = ordered.join(u' ');
        }
    }
    if (body.isEmpty()) {
        if (const std::optional<QString> text = description(banner)) {
            QStringList pieces = text->split(QStringLiteral(", "));
            for (QString& piece : pieces) piece = trimmedOfSpaces(piece);
            if (pieces.size() == 2) {
                if (title.isEmpty()) title = pieces[0];
                body = pieces[1];
            } else if (pieces.size() > 2) {
                if (title.isEmpty()) title = pieces[1];
                body = pieces.mid(2).join(QStringLiteral(", "));
            }
        }
    }
    if (body.isEmpty()) body = subtitle;
    const QString name = appLabel.isEmpty() ? subtitle : appLabel;
    if (title.isEmpty()) title = name.isEmpty() ? QStringLiteral("Notification") : name;
    if (body.isEmpty()) return std::nullopt;
    return CapturedBanner{bundleID(name), name.isEmpty() ? QStringLiteral("Notification") : name, title, body};
}

QString BannerTree::bundleID(const QString& appName) { return NotificationSource::bundleIDOf(appName); }

bool BannerTree::isFocusBanner(const Element& banner)
{
    StaticTexts texts;
    collectStaticTexts(banner, texts, 0);
    const QString appLabel = label(banner).toLower();
    if (appLabel.contains(QLatin1String("focus")) || appLabel.contains(QLatin1String("do not disturb"))) return true;
    if (!bundleID(appLabel).isEmpty()) return false;
    if (texts.ordered.size() > 2) return false;
    return std::any_of(texts.ordered.begin(), texts.ordered.end(), [](const QString& text) {
        const QString word = trimmedOfSpaces(text).toLower();
        return word == QLatin1String("on") || word == QLatin1String("off");
    });
}

bool BannerTree::closeBanner(const Element& banner)
{
    for (const AccessibleElement::Action& action : banner->readActions()) {
        if (action.name.toLower().contains(QLatin1String("close")) || mentionsClose(action.description.toLower())) {
            if (banner->perform(action.name)) return true;
        }
    }
    bool pressed = false;
    bool done = false;
    walk(banner, 0, kCloseDepth, [&](const Element& element) {
        if (done) return false;
        if (!hasRole(element, kButton)) return true;
        const QString words =
            element->readTitle().value_or(QString()) + u' ' + element->readDescription().value_or(QString());
        if (!mentionsClose(words.toLower())) return true;
        pressed = element->press();
        done = true;
        return false;
    });
    return pressed;
}

int BannerTree::dismissFocusBanners(const std::vector<Element>& windows)
{
    int closed = 0;
    for (const Element& window : windows) {
        for (const Element& banner : bannerElements(window)) {
            if (isFocusBanner(banner) && closeBanner(banner)) ++closed;
        }
    }
    return closed;
}

QString BannerTree::dumpText(const std::vector<Element>& windows, const QDateTime& at)
{
    QString out = QStringLiteral("\n===== scan ") + at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                  QStringLiteral(" +0000 \u2014 ") + QString::number(windows.size()) +
                  QStringLiteral(" window(s) =====\n");
    for (const Element& window : windows) dumpTree(window, 0, out);
    return out;
}

bool BannerTree::dumpEnabled() { return qEnvironmentVariableIsSet("HV_DUMP_AX"); }

QString BannerTree::dumpPath() { return QDir::home().filePath(QStringLiteral("hv-ax-dump.txt")); }

bool BannerTree::appendDump(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat info {};
    bool written = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size + bytes.size() <= maxDumpBytes) {
        // A file that was there before is made private too.
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
        written = done == bytes.size();
    }
    ::close(fd);
    return written;
}
