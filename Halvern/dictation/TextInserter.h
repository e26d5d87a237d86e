#pragma once

#include "platform/AccessibleText.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TextTyping;

// Puts dictated text into the focused field of another app, and names that app. The field is
// reached through the accessibility bus first, where the text goes in at the caret without a
// key event; otherwise the text is typed as key presses, a few characters at a time. Control
// characters (line breaks, tabs, escapes) never leave here, so a phrase cannot press Return in
// a terminal. The desktop is reached at the first use, not before.
class TextInserter final {
public:
    static constexpr int kChunkUnits = 18;

    // The accessibility bus and XTest on the X display, where there are.
    TextInserter();
    explicit TextInserter(std::unique_ptr<TextTyping> typing, std::unique_ptr<AccessibleText> accessible = {});
    ~TextInserter();
    // Replaces both ways in (the screenshot tool's and tests' fakes).
    void setBackends(std::unique_ptr<TextTyping> typing, std::unique_ptr<AccessibleText> accessible);

    // Follows the focus from program to program while dictation runs. While it does, the
    // target app is looked up once and then kept until the focus moves.
    void setFollowingFocus(bool on);

    // The app whose window has the keyboard focus, by name; none when it is this app or not
    // known. Set by the owner.
    std::function<std::optional<QString>()> focusedAppName;

    // True when the text (without its control characters) was empty or was typed completely.
    bool insert(const QString& text);
    // The name of the app owning the focused field; none for this app or no field. Cheap while
    // the focus is followed and has not moved since the last call.
    std::optional<QString> insertionTargetAppName();

    // The text without C0 and C1 control characters (DEL included).
    static QString sanitized(const QString& text);
    // Consecutive pieces of at most `units` UTF-16 units, never cutting a surrogate pair: a
    // piece whose last unit would be a pair's first half ends one unit early.
    static QStringList chunks(const QString& text, int units = kChunkUnits);

private:
    TextTyping& typing();
    AccessibleText& accessible();
    void adopt(std::unique_ptr<AccessibleText> accessible);
    std::optional<QString> fieldApp();

    std::unique_ptr<TextTyping> typing_;
    std::unique_ptr<AccessibleText> accessible_;
    bool following_ = false;
    // The app of the focused field, as last looked up while following; none when not known.
    std::optional<std::optional<QString>> fieldApp_;
};
