#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The text field that has the keyboard focus in another program, reached through the desktop's
// accessibility bus (AT-SPI): its program's name, and text put in at its caret or over its
// selection without a single key event. Every call to another program waits a short time at
// most; one that does not answer in time counts as no field.
class AccessibleText {
public:
    static constexpr int kTimeoutMs = 250;
    static constexpr int kMaxNameLength = 80;

    virtual ~AccessibleText() = default;

    // Follows focus changes (while dictation runs) or stops following them. While following,
    // the field is the one the focus events named; only when none has been named yet is the
    // desktop searched for it, once.
    virtual void setTracking(bool on) = 0;
    // The name of the program whose editable field has the focus; none when there is no such
    // field, or it is this program's. Each call asks the other program: callers that need the
    // answer often keep it until `onFocusChanged`.
    virtual std::optional<QString> focusedFieldApp() = 0;
    // Puts `text` into the focused editable field of another program; false when there is none
    // or it refused.
    virtual bool insert(const QString& text) = 0;

    // Called on the main thread whenever the focus moves while it is followed.
    std::function<void()> onFocusChanged;

    // libatspi on the session's accessibility bus.
    static std::unique_ptr<AccessibleText> create();
};

// No accessibility bus: no field is ever found.
class UnavailableAccessibleText final : public AccessibleText {
public:
    void setTracking(bool) override {}
    std::optional<QString> focusedFieldApp() override { return std::nullopt; }
    bool insert(const QString&) override { return false; }
};
