#include "sensing/PermissionsService.h"

#include "calendar/CalendarService.h"
#include "foundation/IslandPlace.h"
#include "foundation/Publish.h"
#include "platform/DesktopPermissions.h"

#include <algorithm>
#include <utility>

namespace {

struct KindName {
    PermissionsService::Kind kind;
    const char16_t* raw;
};

constexpr std::array<KindName, 7> kKindNames{{
    {PermissionsService::Kind::accessibility, u"accessibility"},
    {PermissionsService::Kind::calendar, u"calendar"},
    {PermissionsService::Kind::microphone, u"microphone"},
    {PermissionsService::Kind::fullDisk, u"fullDisk"},
    {PermissionsService::Kind::screenRecording, u"screenRecording"},
    {PermissionsService::Kind::contacts, u"contacts"},
    {PermissionsService::Kind::automation, u"automation"},
}};

}  // namespace

const std::array<PermissionsService::Kind, 7>& PermissionsService::allKinds()
{
    static const std::array<Kind, 7> kinds = [] {
        std::array<Kind, 7> all{};
        std::transform(kKindNames.begin(), kKindNames.end(), all.begin(), [](const KindName& k) { return k.kind; });
        return all;
    }();
    return kinds;
}

QString PermissionsService::rawValue(Kind kind)
{
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return QString::fromUtf16(k.raw);
    }
    return {};
}

std::optional<PermissionsService::Kind> PermissionsService::kindFromRaw(QStringView raw)
{
    for (const KindName& k : kKindNames) {
        if (raw == QStringView(k.raw)) return k.kind;
    }
    return std::nullopt;
}

PermissionsService::Status PermissionsService::calendarStatus(CalendarAuthorization authorization)
{
    switch (authorization) {
    case CalendarAuthorization::notDetermined: return Status::notRequested;
    case CalendarAuthorization::fullAccess: return Status::granted;
    // Events can be added but not read: of no use to the island.
    case CalendarAuthorization::writeOnly:
    case CalendarAuthorization::restricted:
    case CalendarAuthorization::denied: return Status::denied;
    }
    return Status::notRequested;
}

PermissionsService::PermissionsService(Scheduler& scheduler, Desktop desktop, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , desktop_(std::move(desktop))
{
    if (desktop_.permissions)
        connect(desktop_.permissions, &DesktopPermissions::changed, this, &PermissionsService::changed);
    if (desktop_.calendar) {
        connect(desktop_.calendar, &CalendarService::authorizationStatusChanged, this, [this] {
            const bool answered = std::exchange(calendarAnswerPending_, false);
            if (answered) {
                refresh();
            } else {
                changed();
            }
        });
    }
    refresh();
}

PermissionsService::PermissionsService(Scheduler& scheduler, QObject* parent)
    : PermissionsService(scheduler, Desktop{}, parent)
{
}

PermissionsService::Status PermissionsService::status(Kind kind) const
{
    const auto found = statuses_.find(kind);
    return found == statuses_.end() ? Status::notRequested : found->second;
}

void PermissionsService::setStatuses(const Statuses& statuses)
{
    if (statuses == statuses_) return;
    statuses_ = statuses;
    emit statusesChanged(statuses_);
}

void PermissionsService::setFullDiskAwaitingRelaunch(bool awaiting)
{
    publish(this, fullDiskAwaitingRelaunch_, awaiting, &PermissionsService::fullDiskAwaitingRelaunchChanged);
}

PermissionsService::Statuses PermissionsService::read() const
{
    const DesktopPermissions* desktop = desktop_.permissions;
    Status microphone = Status::notRequested;
    if (desktop) {
        switch (desktop->microphone()) {
        case DesktopPermissions::Microphone::available: microphone = Status::granted; break;
        case DesktopPermissions::Microphone::refused: microphone = Status::denied; break;
        case DesktopPermissions::Microphone::unknown: break;
        }
    }
    const auto allowed = [](bool yes) { return yes ? Status::granted : Status::notRequested; };
    const CalendarService* source = desktop_.calendar;
    // Access granted by one source is an answer, though another is still read.
    const Status calendar = !source ? Status::notRequested
                            : !source->authorizationKnown() && !source->hasFullAccess()
                                ? Status::unknown
                                : calendarStatus(source->authorizationStatus());
    return {
        {Kind::accessibility, allowed(desktop && desktop->accessibilityEnabled())},
        {Kind::calendar, calendar},
        {Kind::microphone, microphone},
        // No desktop keeps files from the app: nothing to grant or read.
        {Kind::fullDisk, Status::notRequested},
        {Kind::screenRecording, allowed(desktop && desktop->screenCaptureAllowed())},
        // No contacts store asks for consent here.
        {Kind::contacts, Status::notRequested},
        {Kind::automation, allowed(desktop && desktop->browserControlEnabled())},
    };
}

QString PermissionsService::title(Kind kind)
{
    switch (kind) {
    case Kind::accessibility: return QStringLiteral("Accessibility");
    case Kind::calendar: return QStringLiteral("Calendar");
    case Kind::microphone: return QStringLiteral("Microphone");
    case Kind::fullDisk: return QStringLiteral("Full Disk Access");
    case Kind::screenRecording: return QStringLiteral("Screen Recording");
    case Kind::contacts: return QStringLiteral("Contacts");
    case Kind::automation: return QStringLiteral("Browser control");
    }
    return {};
}

QString PermissionsService::symbol(Kind kind)
{
    switch (kind) {
    case Kind::accessibility: return QStringLiteral("hand.tap.fill");
    case Kind::calendar: return QStringLiteral("calendar");
    case Kind::microphone: return QStringLiteral("mic.fill");
    case Kind::fullDisk: return QStringLiteral("externaldrive.fill");
    case Kind::screenRecording: return QStringLiteral("rectangle.on.rectangle");
    case Kind::contacts: return QStringLiteral("person.crop.circle.fill");
    case Kind::automation: return QStringLiteral("macwindow");
    }
    return {};
}

QString PermissionsService::reason(Kind kind, bool notched)
{
    const QString place = IslandPlace::word(notched);
    switch (kind) {
    case Kind::accessibility:
        return QStringLiteral(
            "Replaces the desktop's volume and brightness HUD with the island, and drives mute and "
            "camera during calls.");
    case Kind::calendar:
        return QStringLiteral(
                   "Shows your next meeting and puts a Join button in the %1. Events stay on this "
                   "computer.")
            .arg(place);
    case Kind::microphone:
        return QStringLiteral("Dictation. Speech is transcribed on this computer and never uploaded.");
    case Kind::fullDisk:
        return QStringLiteral("Mirrors message notifications into the island instead of native banners.");
    case Kind::screenRecording: return QStringLiteral("Live tab thumbnails on the browser card.");
    case Kind::contacts:
        return QStringLiteral(
            "Puts the sender's photo on a mirrored message instead of a grey circle. Contacts are "
            "read on this computer and never leave it.");
    case Kind::automation:
        return QStringLiteral(
                   "Lists your open tabs in the %1 and runs Google Meet controls, through the "
                   "accessibility bus. Chromium-based browsers are set to start with it; restart a "
                   "browser that is running for it to take effect.")
            .arg(place);
    }
    return {};
}

QString PermissionsService::howToGrant(Kind kind)
{
    switch (kind) {
    case Kind::accessibility:
        return QStringLiteral("Turn on assistive technologies in the desktop's accessibility settings.");
    case Kind::calendar:
        return QStringLiteral("Add a calendar file or folder on the Calendar & Focus page of Settings.");
    case Kind::microphone: return QStringLiteral("Connect a microphone, or unmute its input in the sound settings.");
    case Kind::screenRecording:
        return QStringLiteral("Only an X11 session lets programs read the screen: pick one when you log in.");
    case Kind::automation: return QStringLiteral("Restart your browser so that it starts with its tabs readable.");
    case Kind::fullDisk:
    case Kind::contacts: return standIn(kind);
    }
    return {};
}

QString PermissionsService::standIn(Kind kind)
{
    switch (kind) {
    case Kind::fullDisk:
        return QStringLiteral("Nothing to grant here: messages are read from the session bus as they are posted.");
    case Kind::contacts:
        return QStringLiteral("Nothing to grant here: photos come from the address books on this computer.");
    default: return {};
    }
}

bool PermissionsService::isAvailable(Kind kind) const
{
    switch (kind) {
    case Kind::calendar: return true;
    case Kind::accessibility:
    case Kind::microphone:
    case Kind::screenRecording:
    case Kind::automation: return desktop_.permissions != nullptr;
    case Kind::fullDisk:
    case Kind::contacts: return false;
    }
    return false;
}

void PermissionsService::refresh() { setStatuses(read()); }

void PermissionsService::openSettings(Kind)
{
    if (desktop_.openSettings) desktop_.openSettings(QString::fromUtf16(kSettingsPage));
}

void PermissionsService::request(Kind kind)
{
    const Status current = read().at(kind);
    switch (kind) {
    case Kind::accessibility: requestAccessibility(); break;
    case Kind::calendar: requestCalendar(); break;
    // Granted, nothing to do; otherwise no desktop prompt exists, the page shows the state.
    case Kind::microphone:
    case Kind::screenRecording:
        if (current != Status::granted) openSettings(kind);
        break;
    // The press of the page's button is the consent: the browsers' entries are written and
    // the accessibility bus turned on. A browser running keeps its old switch until restarted.
    case Kind::automation:
        if (current != Status::granted && desktop_.permissions) desktop_.permissions->enableBrowserControl();
        break;
    // Nothing here takes effect at a relaunch, so no relaunch is awaited.
    case Kind::fullDisk:
    case Kind::contacts: openSettings(kind); break;
    }
    refresh();
}

// The switch answers through the bus; a desktop that has not turned it on a second later (or
// has no switch for us) gets the page.
void PermissionsService::requestAccessibility()
{
    if (desktop_.permissions && desktop_.permissions->accessibilityEnabled()) return;
    if (desktop_.permissions) desktop_.permissions->enableAccessibility();
    accessibilityRecheck_ = scheduler_.after(kAccessibilityRecheckDelay, [this] {
        refresh();
        if (status(Kind::accessibility) != Status::granted) openSettings(Kind::accessibility);
    });
}

void PermissionsService::requestCalendar()
{
    const CalendarAuthorization authorization =
        desktop_.calendar ? desktop_.calendar->authorizationStatus() : CalendarAuthorization::notDetermined;
    if (authorization == CalendarAuthorization::fullAccess) return;
    if (authorization == CalendarAuthorization::notDetermined && desktop_.calendar) {
        calendarAnswerPending_ = true;
        desktop_.calendar->requestAccess();
        return;
    }
    openSettings(Kind::calendar);
}

void PermissionsService::changed()
{
    if (isWatching()) refresh();
}

void PermissionsService::startWatching()
{
    ++watchers_;
    refresh();
}

void PermissionsService::stopWatching() { watchers_ = std::max(0, watchers_ - 1); }
