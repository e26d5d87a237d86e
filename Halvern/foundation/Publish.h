#pragma once

#include <utility>

// Stores a published value and announces it, on every assignment (also of an equal value),
// as every published value of the app does.
template <typename Owner, typename Field, typename Value, typename... Args>
void publish(Owner* owner, Field& field, Value&& value, void (Owner::*changed)(Args...))
{
    field = std::forward<Value>(value);
    (owner->*changed)(field);
}
