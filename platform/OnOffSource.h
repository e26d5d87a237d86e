#pragma once

#include <QObject>

// A state of the desktop that is either on or off, such as Caps Lock or Do Not Disturb. While
// watching, `changed` says the state may have moved; `isOn()` gives the state last read. All on
// the GUI thread.
class OnOffSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OnOffSource() override = default;

    // Whether the state can be followed at all in this session.
    virtual bool isAvailable() const = 0;
    // Starts following the state and reads it; false when it cannot be followed.
    virtual bool watch() = 0;
    virtual void unwatch() = 0;
    virtual bool isOn() const = 0;

signals:
    void changed();
};

// A state this session cannot follow: never seen on.
template <class Source>
class UnavailableOnOff final : public Source {
public:
    using Source::Source;
    bool isAvailable() const override { return false; }
    bool watch() override { return false; }
    void unwatch() override {}
    bool isOn() const override { return false; }
};
