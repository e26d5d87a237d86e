#pragma once

#include <QFlags>
#include <QObject>

#include <memory>

// The keys of the keyboard's media row that the island can take over.
enum class MediaKey {
    raiseVolume = 0x1,
    lowerVolume = 0x2,
    mute = 0x4,
    brightnessUp = 0x8,
    brightnessDown = 0x10,
};
Q_DECLARE_FLAGS(MediaKeys, MediaKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(MediaKeys)

// Every media key, in the order above.
inline constexpr MediaKey kAllMediaKeys[] = {MediaKey::raiseVolume, MediaKey::lowerVolume, MediaKey::mute,
                                             MediaKey::brightnessUp, MediaKey::brightnessDown};

// Takes media keys away from the desktop: a held key reaches no other program, whatever
// modifiers are down; its presses (auto-repeats included) come here, its releases are dropped.
// A key that another program holds already cannot be taken until it lets go; the owner decides
// when to ask again. All on the GUI thread.
class MediaKeyGrab : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaKeyGrab() override = default;

    // Whether keys can be taken at all in this session.
    virtual bool isAvailable() const = 0;
    // Holds exactly `keys`: lets go of the others, keeps those held and tries to take the rest.
    // Returns the keys held now; a key another program holds is not among them.
    virtual MediaKeys grab(MediaKeys keys) = 0;
    virtual MediaKeys held() const = 0;

    // The X11 grab on the application's own display connection in an X11 session, else one
    // that takes nothing.
    static std::unique_ptr<MediaKeyGrab> create();

signals:
    // A held key went down (or repeated) with these of Shift and Alt held.
    void pressed(MediaKey key, Qt::KeyboardModifiers modifiers);
    // The keyboard's mapping changed: every key was let go, as the keys may sit elsewhere now;
    // grab again.
    void mappingChanged();
};

// Not an X11 session: every key stays with the desktop.
class UnavailableMediaKeyGrab final : public MediaKeyGrab {
public:
    using MediaKeyGrab::MediaKeyGrab;
    bool isAvailable() const override { return false; }
    MediaKeys grab(MediaKeys) override { return {}; }
    MediaKeys held() const override { return {}; }
};
