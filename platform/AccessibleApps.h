#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One element of another program's window as read from the desktop's accessibility bus at one
// moment: plain values, so rules run on it on any thread and tests build it by hand. Every text
// came from the other program: it is bounded and cleaned on the way in (`cleanText`).
struct AccessibleNode {
    enum class Role {
        other,
        frame,
        window,
        dialog,
        filler,
        panel,
        pageTabList,
        pageTab,
        entry,
        comboBox,
        documentWeb,
        pushButton,
        toggleButton,
        checkBox,
        staticText,
        label,
        section,
        link,
    };
    enum State : unsigned {
        active = 1u << 0,
        showing = 1u << 1,
        selected = 1u << 2,
        pressed = 1u << 3,
        checked = 1u << 4,
        editable = 1u << 5,
        singleLine = 1u << 6,
        autocompletes = 1u << 7,
        focused = 1u << 8,
    };

    Role role = Role::other;
    QString name;
    // The content of a field, a button or a document's URL; read only where the rules need it.
    QString text;
    unsigned states = 0;
    QStringList actions;  // the names of the element's actions, in their order
    // Where the element lives, for `AccessibleApps::perform`; opaque to everyone else.
    QString ref;
    std::vector<AccessibleNode> children;

    bool has(State state) const { return (states & state) != 0; }
    // The first element, this one included, depth first, that `test` accepts; none without.
    const AccessibleNode* find(const std::function<bool(const AccessibleNode&)>& test) const;
    // Every such element, in depth-first order.
    std::vector<const AccessibleNode*> findAll(const std::function<bool(const AccessibleNode&)>& test) const;
};

// What one read of a program's front window gave.
struct AccessibleRead {
    enum class Outcome {
        read,         // `window` holds the front window
        noTree,       // the program is on the bus, but its windows show nothing inside
        absent,       // the program is not on the bus (it started before the bus was on, or never joins)
        unreadable,   // no answer within the budget, or an answer of another shape
        unavailable,  // this desktop has no accessibility bus
    };
    Outcome outcome = Outcome::unavailable;
    std::optional<AccessibleNode> window;

    bool ok() const { return outcome == Outcome::read && window.has_value(); }
};

// Other programs' windows on the desktop's accessibility bus (AT-SPI): read as plain trees and
// pressed, off the GUI thread. Every read is bounded in elements and in time: a program that
// does not answer within the budget counts as unreadable. Answers come on the main thread, on
// a later turn, while their context lives.
class AccessibleApps : public QObject {
    Q_OBJECT
public:
    // A read that takes longer than this counts as unreadable; with page contents the budget is
    // twice as long.
    static constexpr int kBudgetMs = 1000;
    // The most elements one read takes in, and the deepest it goes.
    static constexpr int kMaxElements = 4000;
    static constexpr int kMaxDepth = 60;
    // The longest name and text kept of an element, in UTF-16 units.
    static constexpr qsizetype kMaxText = 512;

    struct ReadRequest {
        qint64 processID = 0;
        // The title of the program's window to read, as the window system gives it; without
        // one (or when no window is so titled), the active window is read.
        QString windowTitle;
        // Also the contents of web documents (a page's buttons); without, a document is read
        // alone, without its children.
        bool withDocuments = false;
        // Every top-level window of the program instead of one: the read's window is then an
        // element of no role holding them all, in the program's order.
        bool allWindows = false;
    };
    using ReadDone = std::function<void(AccessibleRead)>;
    using Done = std::function<void(bool)>;

    using QObject::QObject;
    ~AccessibleApps() override = default;

    // Whether there is a bus to ask at all.
    virtual bool isAvailable() const = 0;
    virtual void readFrontWindow(const ReadRequest& request, QObject* context, ReadDone done) = 0;
    // Performs the element's action named `action`; false when the element or the action is
    // gone or the program refused.
    virtual void perform(const QString& ref, const QString& action, QObject* context, Done done) = 0;
    // Follows the changes the program with `processID` reports (an element added or removed,
    // selected, renamed, pressed): `changed` tells of them. 0 follows nothing.
    virtual void follow(qint64 processID) = 0;

    // Of the top-level windows of a program, the one asked for: the one titled `windowTitle`
    // (the title the window system gives it), else the active one, else the first that shows,
    // else the first; none without windows.
    static std::optional<qsizetype> frontWindow(const QList<AccessibleNode>& windows, const QString& windowTitle);
    // Outside text as elements carry it: cut to `maxLength` (never between the halves of a
    // character), control and format characters dropped, runs of white space made one space,
    // trimmed.
    static QString cleanText(const QString& text, qsizetype maxLength = kMaxText);

    // The desktop's accessibility bus, or the unavailable answer without a session bus.
    static std::unique_ptr<AccessibleApps> create();

signals:
    void changed(qint64 processID);
};

// No accessibility bus: every read is `unavailable`, every action fails.
class UnavailableAccessibleApps final : public AccessibleApps {
    Q_OBJECT
public:
    using AccessibleApps::AccessibleApps;
    bool isAvailable() const override { return false; }
    void readFrontWindow(const ReadRequest& request, QObject* context, ReadDone done) override;
    void perform(const QString& ref, const QString& action, QObject* context, Done done) override;
    void follow(qint64) override {}
};
