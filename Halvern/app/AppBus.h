#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "onboarding/OnboardingStep.h"

#include <functional>
#include <optional>

// The app on the D-Bus session bus. The one running instance owns the name
// "com.ardwent.halvern" and serves, at "/com/ardwent/halvern", the interface
// "com.ardwent.halvern.App":
//   Activate(as arguments)  a later launch hands over its arguments (a "lumeva:" URL among them)
//   OpenSettings(s page)    opens the settings window, at `page` when it is not empty
//   OnboardingCommand(s step)  drives the open welcome window: "finish" ends it, a step number
//                           (0 to 4) shows that step; anything else, or no open window, is ignored
// OpenSettings takes a call of any signature, so a sender that gets the type wrong still opens
// the window instead of getting an error; the interface is described with the string it expects.
class AppBus final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ardwent.halvern.App")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"com.ardwent.halvern.App\">\n"
                "    <method name=\"Activate\">\n"
                "      <arg name=\"arguments\" type=\"as\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"OpenSettings\">\n"
                "      <arg name=\"page\" type=\"s\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"OnboardingCommand\">\n"
                "      <arg name=\"step\" type=\"s\" direction=\"in\"/>\n"
                "    </method>\n"
                "  </interface>\n")

public:
    static const QString serviceName;
    static const QString objectPath;
    static const QString interfaceName;

    // What asking for the name gave.
    enum class Claim {
        owner,        // this process is the running instance
        queued,       // another instance owns the name; this one is next in line
        taken,        // another instance owns the name
        unavailable,  // no session bus, or it refused
    };

    // Serves the object on `connection` (the session bus in the app).
    explicit AppBus(QDBusConnection connection, QObject* parent = nullptr);
    ~AppBus() override;

    bool isConnected() const { return connection_.isConnected(); }
    // Asks for the name. With `waitInLine` this process queues behind an instance that owns
    // it and hears `nameAcquired` once that one has gone.
    Claim claim(bool waitInLine);
    // Gives up the name, or the place in line.
    void release();
    // Hands a launch's arguments to the running instance; `done` hears whether it took them.
    void forwardLaunch(const QStringList& arguments, std::function<void(bool delivered)> done);

    // The page an OpenSettings call asks for: its one argument when that is a non-empty string
    // (also inside a variant); none for no page, an empty one or anything else.
    static std::optional<QString> requestedPage(const QVariantList& arguments);

    // The command of an OnboardingCommand call: its one argument as a string (also inside a
    // variant) read by parseOnboardingCommand(); none for anything else.
    static std::optional<::OnboardingCommand> onboardingCommand(const QVariantList& arguments);

public slots:
    Q_SCRIPTABLE void Activate(const QStringList& arguments);
    // Whatever the call carries; see requestedPage().
    Q_SCRIPTABLE void OpenSettings(const QDBusMessage& call);
    // Whatever the call carries; see onboardingCommand().
    Q_SCRIPTABLE void OnboardingCommand(const QDBusMessage& call);

signals:
    // This process now owns the name.
    void nameAcquired();
    // A later launch's arguments.
    void launchRequested(const QStringList& arguments);
    // Someone asked for the settings window, at a page (a name the window may not know).
    void openSettingsRequested(const std::optional<QString>& page);
    // A step command for the welcome window.
    void onboardingCommandReceived(const ::OnboardingCommand& command);

private:
    QDBusConnection connection_;
    bool registered_ = false;
    bool followsName_ = false;  // nameAcquired is heard
};

// A step command as text: exactly "finish", or a decimal number (an optional sign, ASCII digits,
// nothing around them) that names a step. None for anything else, "Finish" and " 2" included.
std::optional<OnboardingCommand> parseOnboardingCommand(QStringView text);
