#include "sensing/PermissionsService.h"
#include "foundation/Publish.h"

#include <algorithm>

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

PermissionsService::PermissionsService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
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

void PermissionsService::startWatching() { ++watchers_; }

void PermissionsService::stopWatching() { watchers_ = std::max(0, watchers_ - 1); }
