#pragma once

#include "sensing/PermissionsService.h"

#include <QColor>
#include <QString>

#include <optional>
#include <span>

// The Permissions page: one row per permission, the one the basics need and the optional ones.
namespace permissionspage {

using Kind = PermissionsService::Kind;
using Status = PermissionsService::Status;

// The first card's kinds (accessibility) and the second's (all the others, in order).
std::span<const Kind> coreKinds();
std::span<const Kind> optionalKinds();

// "1 of 6 granted": a kind missing from `statuses` counts as not granted.
QString summary(std::span<const Kind> kinds, const PermissionsService::Statuses& statuses);

QColor tileColor(Kind kind);

// The label beside a row: symbol, text and colour (none: the secondary text colour). A kind
// this desktop has no such permission for reads "Not needed here" where something else does
// its job (PermissionsService::standIn), else "Not available on this desktop".
struct StatusLook {
    QString symbol;
    QString text;
    std::optional<QColor> color;
    friend bool operator==(const StatusLook&, const StatusLook&) = default;
};
StatusLook statusLook(Kind kind, Status status, bool available);
// What a row says under its title: what the permission is for (naming the notch where the
// island hangs from one) and, where nothing is to be granted, what does the job here.
QString reason(Kind kind, bool available, bool notched);
// The colour of a granted and of a denied permission, wherever one is shown.
QColor grantedColor();
QColor deniedColor();
// "Grant…" while undecided, "Open Settings" once denied; none when granted or unavailable.
std::optional<QString> buttonTitle(Status status, bool available);

}  // namespace permissionspage
