#include "sensing/KeyNames.h"

#include "sensing/HotKeyService.h"

#include <QStringList>

#include <utility>

namespace KeyNames {

QString modifiers(Qt::KeyboardModifiers modifiers)
{
    static constexpr std::pair<Qt::KeyboardModifier, const char*> kNames[] = {
        {Qt::ControlModifier, "Ctrl"},
        {Qt::AltModifier, "Alt"},
        {Qt::ShiftModifier, "Shift"},
        {Qt::MetaModifier, "Super"},
    };
    QStringList names;
    for (const auto& [modifier, name] : kNames)
        if (modifiers.testFlag(modifier)) names << QString::fromLatin1(name);
    return names.join(QLatin1Char('+'));
}

QString hotKey(const HotKey& key)
{
    QStringList parts;
    if (const QString held = modifiers(key.modifiers); !held.isEmpty()) parts << held;
    // A printable ASCII keysym is its character; a letter is named by its capital, as keycaps show it.
    if (key.keysym > 0x20 && key.keysym < 0x7f) parts << QString(QChar(char16_t(key.keysym))).toUpper();
    return parts.join(QLatin1Char('+'));
}

QString trayChord() { return modifiers(Qt::ControlModifier | Qt::AltModifier); }

QString traySwipeModifier() { return modifiers(Qt::ControlModifier); }

QString transcribe() { return hotKey(HotKeyService::kTranscribeKey); }

}  // namespace KeyNames
