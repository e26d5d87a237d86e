#pragma once

#include "calendar/unported/AccessibleElement.h"
#include "notifications/CapturedBanner.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// How notification banners are read out of the notification center's accessibility tree: where
// the banners are, the key that tells one banner from another, the texts a banner is parsed
// into, which banners are the desktop's own Focus banners and how one is closed, and the text
// of the debugging dump. The banners are the other desktop system's: this desktop's
// notification server draws none that another program could read, so the banner observer
// hears posts instead and the rules run on trees built by tests.
namespace BannerTree {

using Element = AccessibleElement::Ptr;

// Depth-first, pre-order: `visit` sees each element down to `maxDepth`; its answer says
// whether to descend below that element.
void walk(const Element& element, int depth, int maxDepth, const std::function<bool(const Element&)>& visit);

// The banners of a window (down to depth 8), in tree order; a banner's own subtree is not searched.
std::vector<Element> bannerElements(const Element& window);

// What tells a banner from the others: its identifier, else its static texts joined with "|".
QString key(const Element& banner);

// The banner's texts as a notification; none when it has no body.
std::optional<CapturedBanner> parse(const Element& banner);

// The bundle identifier of a messaging or mail app by its shown name, as
// NotificationSource::bundleIDOf gives it.
QString bundleID(const QString& appName);

// Whether the banner is the desktop's own Focus or Do Not Disturb banner.
bool isFocusBanner(const Element& banner);

// Closes the banner through its close action or close button; whether a close went through.
bool closeBanner(const Element& banner);

// One pass of the Focus sweep: closes every Focus banner of the windows; how many closed.
int dismissFocusBanners(const std::vector<Element>& windows);

// The debugging dump of one scan: a heading with the time (UTC) and the number of windows, then
// one line per element down to depth 12.
QString dumpText(const std::vector<Element>& windows, const QDateTime& at);

// Whether the dump is asked for: the environment variable HV_DUMP_AX is set (to anything).
bool dumpEnabled();
// The dump file: "hv-ax-dump.txt" in the home folder.
QString dumpPath();
// The dump file's size limit; a block that would pass it is not written.
inline constexpr qint64 maxDumpBytes = 8 * 1024 * 1024;
// Appends `text` to the file at `path`, made readable by the user alone; never follows a link,
// never writes past maxDumpBytes. Whether the text was written.
bool appendDump(const QString& path, const QString& text);

}  // namespace BannerTree
