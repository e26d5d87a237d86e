#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

// The keyboard's Caps Lock state as the whole session sees it. While watching, `changed` says
// the state may have moved; `isOn()` gives the state last read. All on the GUI thread.
class CapsLockSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CapsLockSource() override = default;

    // Whether the state can be followed at all in this session.
    virtual bool isAvailable() const = 0;
    // Starts following the state and reads it; false when it cannot be followed.
    virtual bool watch() = 0;
    virtual void unwatch() = 0;
    virtual bool isOn() const = 0;

    // XKB state reports on a connection of its own to `displayName` ($DISPLAY when empty) in an
    // X11 session, else a source that never changes (said once in the log).
    static std::unique_ptr<CapsLockSource> create(const QByteArray& displayName = {});

signals:
    void changed();
};

// Not an X11 session: Caps Lock is never seen on.
class UnavailableCapsLockSource final : public CapsLockSource {
public:
    using CapsLockSource::CapsLockSource;
    bool isAvailable() const override { return false; }
    bool watch() override { return false; }
    void unwatch() override {}
    bool isOn() const override { return false; }
};

// A keyboard the test plays: `set` changes the state and, while watched, reports it; `report`
// says something changed without changing it, as a second report of one change does.
class FakeCapsLockSource final : public CapsLockSource {
public:
    using CapsLockSource::CapsLockSource;
    bool isAvailable() const override { return true; }
    bool watch() override
    {
        ++watchCalls;
        watching = true;
        return true;
    }
    void unwatch() override { watching = false; }
    bool isOn() const override { return on_; }

    void set(bool on)
    {
        on_ = on;
        report();
    }
    void report()
    {
        if (watching) emit changed();
    }

    bool watching = false;
    int watchCalls = 0;

private:
    bool on_ = false;
};
