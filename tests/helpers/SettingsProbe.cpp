// A stand-in for the app's use of its settings file, run as a separate process by the tests:
//   settings_probe write-loop PATH   saves consistent generations of three preferences, going
//                                    on from the file's, until killed; says "ready" after the
//                                    first save
//   settings_probe set PATH          sets the theme to "probe", prints what the store holds and
//                                    ends, saving on the way out
#include "foundation/AppSettings.h"
#include "foundation/SettingsFile.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) return 2;
    const QString path = arguments.at(2);
    FakeSecretStore secrets;
    const AutostartEntry loginItem(QFileInfo(path).absolutePath() + QStringLiteral("/autostart"));
    AppSettings settings(SettingsFile::open(path), secrets, loginItem);

    if (arguments.at(1) == QLatin1String("write-loop")) {
        // A long value makes each save take a while, so kills land in the middle of one.
        const QString padding(16 * 1024, u'p');
        // Each run goes on from the generation the file holds.
        const auto first = static_cast<long long>(settings.weatherLatitude()) + 1;
        for (long long generation = first;; ++generation) {
            settings.setWeatherLatitude(static_cast<double>(generation));
            settings.setWeatherCityName(QStringLiteral("city %1 ").arg(generation) + padding);
            settings.setWeatherLongitude(-static_cast<double>(generation));
            settings.defaults().sync();
            if (generation == first) {
                std::puts("ready");
                std::fflush(stdout);
            }
        }
    }
    if (arguments.at(1) == QLatin1String("set")) {
        settings.setIslandTheme(QStringLiteral("probe"));
        std::printf("%s\n", qPrintable(settings.islandTheme()));
        return 0;
    }
    return 2;
}
