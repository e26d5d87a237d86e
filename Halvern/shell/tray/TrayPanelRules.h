#pragma once

#include "tray/TrayItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// What the expanded tray shows of the tray's items, and how its header and rows read. Plain
// scans on every use: the tray holds at most a few dozen items.
namespace TrayPanel {

// The cards the strip shows: the items of `filter`'s kind (every item without one) that match
// `query` as typed, pinned ones first, each group newest first; equal items keep their order.
QList<TrayItem> visibleItems(const QList<TrayItem>& items, std::optional<TrayItemKind> filter, const QString& query);

// How many cards the pill of `kind` (the "All" pill without one) stands for under `query`;
// the selected filter does not enter it.
int count(const QList<TrayItem>& items, std::optional<TrayItemKind> kind, const QString& query);

// The kinds that get a pill after "All", in kind order: those with a count of at least one.
QList<TrayItemKind> pillKinds(const QList<TrayItem>& items, const QString& query);
// A pill's word: "All", or the kind's word in the plural ("Texts", ..., "Recordings").
QString pillLabel(std::optional<TrayItemKind> kind);

// The line shown instead of the strip when no card is visible.
QString emptyText(const QList<TrayItem>& items, const QString& query);

// The kinds that suit pasting into the app `bundleID`, in order of preference: design tools
// take colours, then images; terminals and editors texts; browsers links; mail and chat apps
// texts, then images; any other app nothing.
QList<TrayItemKind> destinationKinds(const QString& bundleID);
// The pill to preselect for the app in front: the first of its kinds the tray holds an item of.
// None when a filter or a search is already set, no app is known, or the tray holds none.
std::optional<TrayItemKind> destinationFilter(const std::optional<QString>& frontBundleID, const QList<TrayItem>& items,
                                              std::optional<TrayItemKind> filter, const QString& query);

// The day of a card: "Today", "Yesterday" or "Mon, Mar 3" in the default locale, by the local
// calendar at `now`; empty without a date.
QString dayLabel(const std::optional<QDateTime>& date, const QDateTime& now);

// What "Copy N" copies: the visible items that are selected, in strip order. Selected items
// that are not visible are left out (the button's number still counts them).
QList<TrayItem> itemsToCopy(const QList<TrayItem>& visible, const QSet<QUuid>& selection);

}  // namespace TrayPanel
