#pragma once

#include "platform/ActiveWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>

#include <optional>

// The window in front as KWin knows it, Wayland's own windows and X11 clients alike: a small
// script loaded into KWin through its scripting interface (org.kde.KWin, /Scripting) follows
// the active window and calls back this object on the app's own bus connection, at
// "/com/ardwent/halvern/FrontWindow" of the interface "com.ardwent.halvern.FrontWindow":
//   Activated(s class, s instance, i pid, s title, i x11Window)  another window in front
//   Deactivated()                     none in front
//   TitleChanged(s title)             the title of the one in front
//   FrameChanged(d width, d height, d screenWidth, d screenHeight)  its frame, or its screen
//   DesktopChanged()                  another virtual desktop
// Numbers come as integers or doubles, as the script's engine sends them. Calls from any other
// sender than the KWin that loaded the script are ignored. The script is written to a private
// folder and names nothing but this connection's unique name; nothing runs between reports.
class KWinActiveWindow final : public ActiveWindow {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ardwent.halvern.FrontWindow")

public:
    static const QString objectPath;

    // What an Activated call tells.
    struct Front {
        WindowIdentity identity;
        QString title;
        std::uint32_t x11Window = 0;  // 0 for a Wayland client's window
    };
    // The reports' arguments; none for any other shape. Titles are cut as X11's are.
    static std::optional<Front> front(const QVariantList& arguments);
    static std::optional<QString> title(const QVariantList& arguments);
    // Whether the frame fills its screen.
    static std::optional<bool> fillsItsScreen(const QVariantList& arguments);

    // The script in `folder` (made private when missing), loaded into the KWin on `bus` as
    // `pluginName` (an earlier one of that name, left by a run that ended abruptly, unloaded
    // first). Available once the script is written; a KWin that refuses it is logged.
    KWinActiveWindow(QDBusConnection bus, const QString& folder, QString pluginName, QObject* parent = nullptr);
    // Unloads the script and removes its file.
    ~KWinActiveWindow() override;

    // The script's source, calling back `busName`.
    static QByteArray script(const QString& busName);

    bool isAvailable() const override { return available_; }
    QString error() const { return error_; }
    std::optional<WindowIdentity> identity() const override
    {
        return front_ ? std::optional(front_->identity) : std::nullopt;
    }
    std::optional<QString> title() const override
    {
        return front_ && !front_->title.isEmpty() ? std::optional(front_->title) : std::nullopt;
    }
    std::optional<std::uint32_t> windowID() const override
    {
        return front_ && front_->x11Window != 0 ? std::optional(front_->x11Window) : std::nullopt;
    }
    bool frontWindowCoversAScreen() override;

    // Whether the script runs in KWin, which then answers to it.
    bool isLoaded() const { return !kwin_.isEmpty(); }

signals:
    // The script runs, or KWin refused it.
    void loaded();
    void refused(const QString& why);

public slots:
    Q_SCRIPTABLE void Activated(const QDBusMessage& call);
    Q_SCRIPTABLE void Deactivated(const QDBusMessage& call);
    Q_SCRIPTABLE void TitleChanged(const QDBusMessage& call);
    Q_SCRIPTABLE void FrameChanged(const QDBusMessage& call);
    Q_SCRIPTABLE void DesktopChanged(const QDBusMessage& call);

private:
    void load();
    void fail(const QString& why);
    bool fromKWin(const QDBusMessage& call) const;
    void reportLater();
    void report();

    QDBusConnection bus_;
    QString scriptPath_;
    QString pluginName_;
    bool available_ = false;
    bool registered_ = false;
    QString error_;
    QString kwin_;  // the unique name of the KWin that runs the script
    std::optional<Front> front_;
    bool fills_ = false;
    // What the reports since the last signals changed, signalled together.
    bool reportPending_ = false;
    ActiveWindowChanges changes_;
};
