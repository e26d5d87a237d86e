#include "sensing/KeyNames.h"

#include <gtest/gtest.h>

TEST(KeyNames, NamesKeysAsAPcKeyboardLabelsThem)
{
    const struct {
        HotKey key;
        const char* shown;
    } cases[] = {
        {{0x006d, Qt::AltModifier | Qt::MetaModifier}, "Alt+Super+M"},
        {{0x0074, Qt::ControlModifier}, "Ctrl+T"},
        {{0x0031, Qt::MetaModifier | Qt::ShiftModifier | Qt::ControlModifier}, "Ctrl+Shift+Super+1"},
        {{0, Qt::ControlModifier | Qt::AltModifier}, "Ctrl+Alt"},
        {{0x0061, Qt::NoModifier}, "A"},
        // A keysym with no printable character of its own names no key rather than a stray glyph.
        {{0xff0d /* Return */, Qt::AltModifier}, "Alt"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyNames::hotKey(c.key), QString::fromUtf8(c.shown)) << c.shown;
}

TEST(KeyNames, TheTrayAndDictationKeysAreTheOnesTheAppAnswersTo)
{
    // The tray opens on Control and Alt pressed together and let go; dictation on its hot key.
    EXPECT_EQ(KeyNames::trayChord(), "Ctrl+Alt");
    EXPECT_EQ(KeyNames::traySwipeModifier(), "Ctrl");
    EXPECT_EQ(KeyNames::transcribe(), "Alt+Super+M");
}
