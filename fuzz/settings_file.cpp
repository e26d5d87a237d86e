// The settings file as the store reads it: the INI text and every preference's conversion
// (flags, numbers, text, lists, maps), through the same opening path as the app; then what the
// store saves, which must read back as what it holds, here and in Qt's own settings reader.
#include "FuzzInput.h"

#include "foundation/AppSettings.h"
#include "foundation/SettingsFile.h"
#include "foundation/SettingsIni.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

QTemporaryDir* folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The app reads its settings with its GUI application up, and a value stored as a Qt type of
    // the GUI (a colour, a font, a picture) needs one to be read back: so does the fuzzer.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    static QTemporaryDir dir;
    folder = &dir;
    fuzz::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = folder->filePath(QStringLiteral("lumeva.conf"));
    QFile::remove(SettingsFile::recoveredPath(path));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    FakeSecretStore secrets;
    const AutostartEntry loginItem(folder->filePath(QStringLiteral("autostart")));
    AppSettings settings(SettingsFile::open(path), secrets, loginItem);

    const QMetaObject* meta = settings.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(&settings);
        if (property.typeId() == QMetaType::Double) LUMEVA_FUZZ_CHECK(std::isfinite(value.toDouble()));
    }
    AppSettings::experimentalGlass(settings.defaults());
    // What was read survives a save and a second reading unchanged.
    settings.setSkinSuppressed(true, QStringLiteral("org.example.fuzz"));
    settings.setIslandTheme(
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<std::size_t>(size, 64))));
    LUMEVA_FUZZ_CHECK(settings.defaults().sync());
    const QString saved = settings.defaults().fileName();
    SettingsStore again(saved);
    LUMEVA_FUZZ_CHECK(again.status() == SettingsStore::NoError);
    for (const QString& key : settings.defaults().allKeys()) {
        LUMEVA_FUZZ_CHECK(SettingsIni::writtenValue(again.value(key)) ==
                          SettingsIni::writtenValue(settings.defaults().value(key)));
    }
    // The values written here read the same in Qt's reader, unless a line kept as the user wrote
    // it holds a quote, which Qt's reader carries over line ends.
    if (!QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).contains('"')) {
        QSettings qt(saved, QSettings::IniFormat);
        for (const char* key : {"islandTheme", "suppressedSkinBundleIDs"}) {
            LUMEVA_FUZZ_CHECK(SettingsIni::writtenValue(qt.value(key)) ==
                              SettingsIni::writtenValue(settings.defaults().value(key)));
        }
    }
    return 0;
}
