#pragma once

#include <QByteArrayView>

#include <optional>

// The record of active Focus assertions that the other desktop system of our users keeps as
// JSON: {"data": [store, ...]}, each store an object whose "storeAssertionRecords" array holds
// one object per active assertion. A Focus is on exactly when some store holds at least one
// record; what the records say plays no part. The file may come from anywhere (a synced or
// copied home folder), so any shape is read without trust.
namespace FocusAssertions {

// Whether the record says a Focus is on. Nothing when the bytes are no JSON object at all, which
// reads as off too; a "data" that is no array of objects reads as off; a store without a
// "storeAssertionRecords" array of objects is skipped.
std::optional<bool> read(QByteArrayView bytes);

}  // namespace FocusAssertions
