#pragma once

#include <QObject>

#include <functional>
#include <utility>

// What a settings control shows and changes: a value read through `get`, written through
// `set`, and `watch`, which calls back on every change of the value made anywhere (so a
// switch follows a change made elsewhere). The controls never reach the settings store
// themselves; a page makes their bindings, usually with `bindSetting`.
template <typename T>
struct SettingsBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
    // Calls `changed` on every change of the value for as long as `receiver` lives; may be
    // empty for a value that changes only through `set`.
    std::function<void(QObject* receiver, std::function<void()> changed)> watch;
};

// A binding to a property of a QObject given by its getter, its setter and its change signal,
// for example bindSetting(settings, &AppSettings::replaceSystemHUD,
// &AppSettings::setReplaceSystemHUD, &AppSettings::replaceSystemHUDChanged).
template <typename T, typename Source, typename Getter, typename Setter, typename Signal>
SettingsBinding<T> bindProperty(Source& source, Getter getter, Setter setter, Signal changed)
{
    Source* object = &source;
    return SettingsBinding<T>{
        [object, getter] { return T((object->*getter)()); },
        [object, setter](const T& value) { (object->*setter)(value); },
        [object, changed](QObject* receiver, std::function<void()> onChange) {
            QObject::connect(object, changed, receiver, [onChange = std::move(onChange)] { onChange(); });
        },
    };
}

// The same with the value type taken from the getter.
template <typename Source, typename Value, typename Setter, typename Signal>
auto bindSetting(Source& source, Value (Source::*getter)() const, Setter setter, Signal changed)
{
    using T = std::decay_t<Value>;
    return bindProperty<T>(source, getter, setter, changed);
}
