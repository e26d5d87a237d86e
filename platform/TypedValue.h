#pragma once

#include <QVariant>
#include <QVariantMap>

#include <optional>

// Values another program sent (a D-Bus answer's properties), taken only when they have the
// expected type.
namespace dbus {

// `value` when it holds exactly a T; none for any other type.
template <typename T>
std::optional<T> typed(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return value.value<T>();
}

// The entry `key` of a property map when it holds exactly a T.
template <typename T>
std::optional<T> typed(const QVariantMap& map, const char* key)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd()) return std::nullopt;
    return typed<T>(*it);
}

}  // namespace dbus
