#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TextTyping;

// Puts dictated text into the focused field of another app, and names that app. The text is
// typed as key presses, a few characters at a time; control characters (line breaks, tabs,
// escapes) never leave here, so a phrase cannot press Return in a terminal.
class TextInserter final {
public:
    static constexpr int kChunkUnits = 18;

    // Types through XTest on the X display, when there is one.
    TextInserter();
    explicit TextInserter(std::unique_ptr<TextTyping> typing);
    ~TextInserter();

    // The app whose window has the keyboard focus, by name; none when it is this app or not
    // known. Set by the owner.
    std::function<std::optional<QString>()> focusedAppName;

    // True when the text (without its control characters) was empty or was typed completely.
    bool insert(const QString& text);
    // The name of the app owning the focused field; none for this app or no field.
    std::optional<QString> insertionTargetAppName() const;

    // The text without C0 and C1 control characters (DEL included).
    static QString sanitized(const QString& text);
    // Consecutive pieces of at most `units` UTF-16 units, never cutting a surrogate pair: a
    // piece whose last unit would be a pair's first half ends one unit early.
    static QStringList chunks(const QString& text, int units = kChunkUnits);

private:
    TextTyping& typing();

    std::unique_ptr<TextTyping> typing_;
};
