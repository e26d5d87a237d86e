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
// this desktop has no such permission for reads "Not available on this desktop".
struct StatusLook {
    QString symbol;
    QString text;
    std::optional<QColor> color;
    friend bool operator==(const StatusLook&, const StatusLook&) = default;
};
StatusLook statusLook(Status status, bool available);
// "Grant…" while undecided, "Open Settings" once denied; none when granted or unavailable.
std::optional<QString> buttonTitle(Status status, bool available);

}  // namespace permissionspage
