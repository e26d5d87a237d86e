#pragma once

#include "tray/TrayItem.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <optional>

// What the tray puts on the clipboard when it gives items back, and what opening an item opens.
namespace TrayCopy {

// The type that marks the tray's own clipboard writes, so that they are never captured again.
inline constexpr auto markerType = "com.ardwent.halvern.tray";
inline constexpr auto markerPayload = "1";
// The file manager's own list of copied files; pasting it there pastes the files.
inline constexpr auto copiedFilesType = "x-special/gnome-copied-files";

// One item: the marker, then by kind its text, or its image as PNG with the file's URL, or the
// file's URL. An image file in another format is re-encoded as PNG; one that does not decode is
// given back by its URL only.
std::unique_ptr<QMimeData> one(const TrayItem& item);
// Several items as one copy: the marker, every file's URL (images by their file) in order, and
// the texts joined by blank lines. None for an empty list.
std::unique_ptr<QMimeData> together(const QList<TrayItem>& items);

// The URL that opening the item hands to the desktop: a link only when it is http or https,
// the file of an image, file or screen capture. None for texts and colours (they are copied)
// and for anything else.
std::optional<QUrl> openTarget(const TrayItem& item);

}  // namespace TrayCopy
