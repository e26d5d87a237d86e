#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

// A notification as a program of the session posted it to the notification server. It comes
// from any client, so every field is bounded, the body is plain text and the picture checked.
struct PostedNotification {
    QString appName;       // the name the program gave itself
    QString desktopEntry;  // its desktop id, without ".desktop"; empty when absent or not a plain id
    QString summary;
    QString body;
    // The id of the server's notification this post replaces (an update of it); 0 for a new one.
    quint32 replacesID = 0;
    // The sender's picture the notification carries (its pixels, or read from `imagePath`); null when none.
    QImage image{};
    // The local file the notification names as its picture ("image-path", or an app icon that
    // is a file); empty when none.
    QString imagePath{};
    // The Notify call that posted it, its sender's bus name and serial: the server's answer to
    // the call names it (answered()). Empty when not known.
    QString call{};

    friend bool operator==(const PostedNotification&, const PostedNotification&) = default;
};

// The notifications that programs post on the session bus, overheard. It only listens: it never
// answers, sends or delays anything, so the server and its clients are unaffected.
Q_DECLARE_METATYPE(PostedNotification)

class NotificationMonitor : public QObject {
    Q_OBJECT
public:
    enum class State {
        stopped,    // not asked to listen
        opening,    // asked; the bus has not answered yet
        listening,  // each post is reported
        failed,     // the bus refused to let it listen, or dropped it; start() tries again
    };

    using QObject::QObject;

    // Begins listening; no effect while opening or listening.
    virtual void start() = 0;
    // Ends listening; nothing is reported once it returns.
    virtual void stop() = 0;
    virtual State state() const = 0;

    // The Linux monitor on the session bus.
    static std::unique_ptr<NotificationMonitor> create();

signals:
    // One post; on the thread the monitor lives on.
    void posted(const PostedNotification& notification);
    // The server answered the post `call` with the id it gave the notification, which a later
    // post names as the one it replaces; on the thread the monitor lives on.
    void answered(const QString& call, quint32 id);
    void stateChanged();
};
