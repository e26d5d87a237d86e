#pragma once

#include "tray/TrayItem.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The app in front when something was captured; either part may be unknown.
struct CaptureSource {
    std::optional<QString> bundleID;
    std::optional<QString> name;
};

// How captured content becomes a tray item. Everything here reads untrusted text from other
// programs, so each maker answers none rather than guessing.
namespace CapturedItems {

// A copied text longer than this (in user-perceived characters, after trimming) is not kept.
inline constexpr int kMaxTextLength = 100000;

// "#RRGGBB" for a colour written as #abc, #aabbcc, aabbcc (with at least one digit), rgb(r, g, b)
// or rgba(r, g, b, a) with whole numbers 0 to 255; none for anything else.
std::optional<QString> normalizedHexColor(const QString& string);
// Whether `string` is a web address: an http(s) URL, or a host name starting with "www.".
// Nothing with a space or a line break is one.
bool looksLikeLink(const QString& string);

// A colour, link or text item for a copied string (trimmed); none for an empty or too long one.
std::optional<TrayItem> makeStringItem(const QString& string, const CaptureSource& source, const QDateTime& now);
// A file item for an existing file or folder at `path`; none where nothing exists.
std::optional<TrayItem> makeFileItem(const QString& path, const CaptureSource& source, const QDateTime& now);

}  // namespace CapturedItems
