// The arguments another process sends to the running app over D-Bus: an OpenSettings call of
// any signature turned into a settings page, and an Activate call's strings routed as a launch.
// The first byte picks the argument's D-Bus type; the rest is its content, one value per line.
#include "FuzzInput.h"

#include "app/AppBus.h"
#include "app/LaunchArguments.h"
#include "settings/SettingsPage.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantList>

namespace {

QVariantList callArguments(std::uint8_t type, const QStringList& values)
{
    const QString first = values.value(0);
    switch (type % 9) {
    case 0: return {first};
    case 1: return {values};
    case 2: return {first.toInt()};
    case 3: return {first.toUtf8()};
    case 4: return {QVariant::fromValue(QDBusVariant(first))};
    case 5: return {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(first))))};
    case 6: return {QVariant::fromValue(QDBusObjectPath(first))};
    case 7: return {};
    default: {
        QVariantList many;
        for (const QString& value : values) many.append(value);
        return many;
    }
    }
}

}  // namespace

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const QStringList values = fuzz::lines(data + 1, size - 1);
    const QVariantList arguments = callArguments(data[0], values);

    static AppBus bus(QDBusConnection(QStringLiteral("not connected")));
    std::optional<std::optional<QString>> heard;
    const auto subscription = QObject::connect(&bus, &AppBus::openSettingsRequested,
                                               [&](const std::optional<QString>& page) { heard = page; });
    QDBusMessage call = QDBusMessage::createMethodCall(AppBus::serviceName, AppBus::objectPath, AppBus::interfaceName,
                                                       QStringLiteral("OpenSettings"));
    call.setArguments(arguments);
    bus.OpenSettings(call);
    QObject::disconnect(subscription);
    LUMEVA_FUZZ_CHECK(heard.has_value());
    LUMEVA_FUZZ_CHECK(*heard == AppBus::requestedPage(arguments));
    if (const std::optional<QString>& page = *heard) {
        LUMEVA_FUZZ_CHECK(!page->isEmpty());
        settingsPageFromName(*page);
    }

    // Activate hands its strings on as a later launch's arguments.
    QStringList launch;
    const auto launches =
        QObject::connect(&bus, &AppBus::launchRequested, [&](const QStringList& received) { launch = received; });
    bus.Activate(values);
    QObject::disconnect(launches);
    LUMEVA_FUZZ_CHECK(launch == values);
    const LaunchArguments parsed = LaunchArguments::parse(launch);
    for (const QString& url : parsed.urls) LaunchArguments::isAppURL(url);
    return 0;
}
