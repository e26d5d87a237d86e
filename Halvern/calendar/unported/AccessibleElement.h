#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One element of another application's accessibility tree as the other desktop system of our
// users keeps it, live between reads: an application (its windows and menu bar), a window, a
// menu or a control. This desktop reads other programs' windows on its accessibility bus as
// plain trees (`AccessibleNode`, platform/AccessibleApps.h) and has no menu bar to walk, so
// trees of this type are built by tests only, for the rules of unported/ that read them.
//
// An element the application has destroyed (`alive` false) answers no attribute and refuses
// every press, as a stale reference does; every read goes through the accessors for that reason.
struct AccessibleElement {
    using Ptr = std::shared_ptr<AccessibleElement>;

    QString role;  // "AXButton", "AXMenuItem", ...; empty for an element without one
    std::optional<QString> subrole;
    std::optional<QString> identifier;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> value;
    std::optional<QString> attributedDescription;  // the plain text of a rich description
    std::optional<QString> menuItemCmdChar;        // a menu item's key equivalent
    std::optional<QString> menuItemMarkChar;       // a menu item's check mark; empty or none when unticked
    std::vector<Ptr> children;
    std::vector<Ptr> windows;  // an application's
    Ptr menuBar;               // an application's
    bool pressable = false;
    bool alive = true;

    // Named actions besides the press, with their descriptions; a refused one fails when performed.
    struct Action {
        QString name;
        QString description;
        bool refused = false;
    };
    std::vector<Action> actions;
    std::vector<QString> performed;  // the named actions performed, in order

    // Run on every accepted press (a menu item flips its mark, a button rebuilds a window).
    std::function<void(AccessibleElement&)> onPress;
    int presses = 0;  // accepted presses, for whoever checks what was pressed

    std::optional<QString> readRole() const { return alive ? std::optional<QString>(role) : std::nullopt; }
    std::optional<QString> readTitle() const { return alive ? title : std::nullopt; }
    std::optional<QString> readSubrole() const { return alive ? subrole : std::nullopt; }
    std::optional<QString> readIdentifier() const { return alive ? identifier : std::nullopt; }
    std::optional<QString> readDescription() const { return alive ? description : std::nullopt; }
    std::optional<QString> readValue() const { return alive ? value : std::nullopt; }
    std::optional<QString> readAttributedDescription() const { return alive ? attributedDescription : std::nullopt; }
    std::vector<Action> readActions() const { return alive ? actions : std::vector<Action>{}; }
    std::optional<QString> readMenuItemCmdChar() const { return alive ? menuItemCmdChar : std::nullopt; }
    std::optional<QString> readMenuItemMarkChar() const { return alive ? menuItemMarkChar : std::nullopt; }
    std::vector<Ptr> readChildren() const { return alive ? children : std::vector<Ptr>{}; }
    std::vector<Ptr> readWindows() const { return alive ? windows : std::vector<Ptr>{}; }
    Ptr readMenuBar() const { return alive ? menuBar : nullptr; }

    // Whether a check mark shows: the mark character is a non-empty text.
    bool isTicked() const
    {
        const std::optional<QString> mark = readMenuItemMarkChar();
        return mark && !mark->isEmpty();
    }

    // Whether the value may be set, as a text field's may; a fixed one refuses.
    bool valueSettable = false;
    // Sets the value; false when the element is gone or its value is fixed.
    bool setValue(const QString& text)
    {
        if (!alive || !valueSettable) return false;
        value = text;
        return true;
    }

    // The press action; false when the element is gone or offers no press.
    bool press()
    {
        if (!alive || !pressable) return false;
        ++presses;
        if (onPress) onPress(*this);
        return true;
    }

    // Performs the named action; false when the element is gone, lacks it or refuses it.
    bool perform(const QString& name)
    {
        if (!alive) return false;
        for (const Action& action : actions) {
            if (action.name != name) continue;
            if (action.refused) return false;
            performed.push_back(name);
            return true;
        }
        return false;
    }
};
