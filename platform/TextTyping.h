#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Types text as key presses into whatever holds the keyboard focus, the way a user would.
class TextTyping {
public:
    virtual ~TextTyping() = default;
    virtual bool isAvailable() const = 0;
    // Types `text` (a few characters, no control characters); returns once the window system
    // has the key events. False, with what came before typed, when a key cannot be made.
    virtual bool type(const QString& text) = 0;

    // XTest on the X display; unavailable without one, without XTest, or in a Wayland session.
    static std::unique_ptr<TextTyping> create();
};

class UnavailableTextTyping final : public TextTyping {
public:
    bool isAvailable() const override { return false; }
    bool type(const QString&) override { return false; }
};
