#include "settings/PermissionsPage.h"

#include <algorithm>
#include <array>

namespace permissionspage {

namespace {
constexpr std::array<Kind, 1> kCore{Kind::accessibility};
constexpr std::array<Kind, 6> kOptional{Kind::calendar,        Kind::microphone, Kind::fullDisk,
                                        Kind::screenRecording, Kind::contacts,   Kind::automation};
}  // namespace

std::span<const Kind> coreKinds() { return kCore; }
std::span<const Kind> optionalKinds() { return kOptional; }

QString summary(std::span<const Kind> kinds, const PermissionsService::Statuses& statuses)
{
    const auto granted = std::count_if(kinds.begin(), kinds.end(), [&](Kind kind) {
        const auto it = statuses.find(kind);
        return it != statuses.end() && it->second == Status::granted;
    });
    return QStringLiteral("%1 of %2 granted").arg(granted).arg(kinds.size());
}

QColor tileColor(Kind kind)
{
    switch (kind) {
    case Kind::accessibility: return QColor::fromRgbF(0.04f, 0.52f, 1.0f);
    case Kind::calendar: return QColor::fromRgbF(1.0f, 0.28f, 0.24f);
    case Kind::microphone: return QColor::fromRgbF(1.0f, 0.62f, 0.04f);
    case Kind::fullDisk: return QColor::fromRgbF(0.55f, 0.56f, 0.62f);
    case Kind::screenRecording: return QColor::fromRgbF(0.75f, 0.35f, 0.96f);
    case Kind::contacts: return QColor::fromRgbF(0.36f, 0.62f, 0.98f);
    case Kind::automation: return QColor::fromRgbF(0.2f, 0.72f, 0.62f);
    }
    return {};
}

StatusLook statusLook(Status status, bool available)
{
    if (!available) return {QStringLiteral("minus.circle"), QStringLiteral("Not available on this desktop"), {}};
    switch (status) {
    case Status::granted:
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted"),
                QColor::fromRgbF(0.24f, 0.78f, 0.42f)};
    case Status::denied:
        return {QStringLiteral("xmark.circle.fill"), QStringLiteral("Denied"), QColor::fromRgbF(1.0f, 0.36f, 0.3f)};
    case Status::notRequested: break;
    }
    return {QStringLiteral("circle.dashed"), QStringLiteral("Not granted"), {}};
}

std::optional<QString> buttonTitle(Status status, bool available)
{
    if (!available || status == Status::granted) return std::nullopt;
    return status == Status::denied ? QStringLiteral("Open Settings") : QStringLiteral("Grant…");
}

}  // namespace permissionspage
