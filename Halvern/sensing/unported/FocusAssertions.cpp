#include "sensing/unported/FocusAssertions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

bool holdsOnlyObjects(const QJsonArray& array)
{
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& value) { return value.isObject(); });
}

// A store counts when it holds a non-empty array of record objects.
bool holdsAssertions(const QJsonObject& store)
{
    const QJsonValue records = store.value(QLatin1String("storeAssertionRecords"));
    return records.isArray() && !records.toArray().isEmpty() && holdsOnlyObjects(records.toArray());
}

}  // namespace

std::optional<bool> FocusAssertions::read(QByteArrayView bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray());
    if (!document.isObject()) return std::nullopt;
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!data.isArray() || !holdsOnlyObjects(data.toArray())) return false;
    const QJsonArray stores = data.toArray();
    return std::any_of(stores.begin(), stores.end(),
                       [](const QJsonValue& store) { return holdsAssertions(store.toObject()); });
}
