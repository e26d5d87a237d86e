#include "foundation/AppSettings.h"

#include "foundation/SettingsFile.h"
#include "platform/LoginItem.h"
#include "platform/SecretStore.h"

#include <QLoggingCategory>
#include <QStandardPaths>

#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcSettings, "com.ardwent.halvern.settings")

namespace {

const char* const secretService = "com.lumeva.cloudshare";
const char* const secretAccount = "cloudshare-client-secret";
// Where older versions kept the client secret, in clear text.
const char* const clearTextSecretKey = "cloudShareClientSecret";
// The key `contrastOutline` used before it became "contrastOutlineV2"; never read.
const char* const retiredContrastOutlineKey = "contrastOutline";
const char* const experimentalGlassKey = "experimentalGlass";

// No preference holds more text than this; a longer value was not written by Lumeva (a damaged
// or hand-made file) and reads as missing, so it cannot slow down or bloat everything using it.
constexpr qsizetype maxStoredTextLength = 64 * 1024;

// The amount of text a stored value holds, as far as it holds text.
qsizetype storedTextLength(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QString: return stored.toString().size();
    case QMetaType::QByteArray: return stored.toByteArray().size();
    case QMetaType::QStringList: {
        qsizetype length = 0;
        for (const QString& member : stored.toStringList()) length += member.size();
        return length;
    }
    case QMetaType::QVariantList: {
        qsizetype length = 0;
        for (const QVariant& member : stored.toList()) length += storedTextLength(member);
        return length;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap entries = stored.toMap();
        qsizetype length = 0;
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            length += entry.key().size() + storedTextLength(entry.value());
        }
        return length;
    }
    default: return 0;
    }
}

// A stored scalar as a number: numbers as they are, true and false as 1 and 0, and text
// that spells one of those (the settings file gives everything back as text).
std::optional<double> storedNumber(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1.0;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0.0;
    }
    bool ok = false;
    const double number = stored.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// A value that says nothing readable is false, not the default.
bool boolReading(const QVariant& stored)
{
    const std::optional<double> number = storedNumber(stored);
    return number && !std::isnan(*number) && *number != 0.0;
}

QStringList stringListReading(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QStringList: return stored.toStringList();
    // The settings file writes a list of one as a plain string.
    case QMetaType::QString: return {stored.toString()};
    // ... and an empty list as an invalid value.
    default: return {};
    }
}

// A number the app can only use within `range` (a duration that reaches a timer, the speed of
// the springs); anything else, a number out of all proportion included, is the default.
double withinRange(double value, AppSettings::Range range, double fallback)
{
    return value >= range.min && value <= range.max ? value : fallback;
}

// How each kind of preference reads from and writes to the settings file. `read` is only
// given a value that is present.
template <typename T>
struct Codec;

template <>
struct Codec<bool> {
    static bool read(const QVariant& stored, bool) { return boolReading(stored); }
    static QVariant write(bool value) { return value; }
};

template <>
struct Codec<double> {
    static double read(const QVariant& stored, double fallback)
    {
        const double number = storedNumber(stored).value_or(0.0);
        // A duration or coordinate of nan or infinity would poison every computation using it.
        return std::isfinite(number) ? number : fallback;
    }
    static QVariant write(double value) { return value; }
};

template <>
struct Codec<QString> {
    static QString read(const QVariant& stored, const QString& fallback)
    {
        return stored.typeId() == QMetaType::QString ? stored.toString() : fallback;
    }
    static QVariant write(const QString& value) { return value; }
};

template <>
struct Codec<QStringList> {
    static QStringList read(const QVariant& stored, const QStringList&) { return stringListReading(stored); }
    static QVariant write(const QStringList& value) { return value; }
};

template <>
struct Codec<QSet<QString>> {
    static QSet<QString> read(const QVariant& stored, const QSet<QString>&)
    {
        const QStringList members = stringListReading(stored);
        return {members.cbegin(), members.cend()};
    }
    static QVariant write(const QSet<QString>& value) { return QStringList(value.cbegin(), value.cend()); }
};

template <>
struct Codec<AppSettings::StringMap> {
    // A dictionary with any value that is not a string reads as empty.
    static AppSettings::StringMap read(const QVariant& stored, const AppSettings::StringMap&)
    {
        if (stored.typeId() != QMetaType::QVariantMap) return {};
        AppSettings::StringMap map;
        const QVariantMap entries = stored.toMap();
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            if (entry.value().typeId() != QMetaType::QString) return {};
            map.insert(entry.key(), entry.value().toString());
        }
        return map;
    }
    static QVariant write(const AppSettings::StringMap& value)
    {
        QVariantMap entries;
        for (auto entry = value.cbegin(); entry != value.cend(); ++entry) entries.insert(entry.key(), entry.value());
        return entries;
    }
};

template <>
struct Codec<AmbientPreference> {
    // Exactly "media"; anything else is the agent.
    static AmbientPreference read(const QVariant& stored, AmbientPreference)
    {
        return stored.typeId() == QMetaType::QString && stored.toString() == QLatin1String("media")
                   ? AmbientPreference::media
                   : AmbientPreference::agent;
    }
    static QVariant write(AmbientPreference value)
    {
        return value == AmbientPreference::media ? QStringLiteral("media") : QStringLiteral("agent");
    }
};

}  // namespace

AppSettings::StoredValue::StoredValue(AppSettings* owner, const char* key, OnReset onReset)
    : owner_(owner)
    , key_(QString::fromLatin1(key))
    , onReset_(onReset)
{
    owner->stored_.push_back(this);
}

template <typename T>
void AppSettings::Stored<T>::assign(const T& value)
{
    value_ = value;
    owner_->defaults_->setValue(key_, Codec<T>::write(value_));
    const T announced = value_;  // a reaction that assigns again does not change what later ones get
    emit(owner_->*changed_)(announced);
}

template <typename T>
void AppSettings::Stored<T>::load()
{
    value_ = fallback_;
    if (!owner_->defaults_->contains(key_)) return;
    const QVariant stored = owner_->defaults_->value(key_);
    if (const qsizetype length = storedTextLength(stored); length > maxStoredTextLength) {
        qCWarning(lcSettings).noquote() << "the value of" << key_ << "in" << owner_->defaults_->fileName() << "is"
                                        << length << "characters long; its default is used";
        return;
    }
    value_ = Codec<T>::read(stored, fallback_);
    if constexpr (std::is_same_v<T, double>) {
        if (range_) value_ = withinRange(value_, *range_, fallback_);
    }
}

template class AppSettings::Stored<bool>;
template class AppSettings::Stored<double>;
template class AppSettings::Stored<QString>;
template class AppSettings::Stored<QStringList>;
template class AppSettings::Stored<QSet<QString>>;
template class AppSettings::Stored<AppSettings::StringMap>;
template class AppSettings::Stored<AmbientPreference>;

AppSettings::AppSettings(std::unique_ptr<SettingsStore> defaults, SecretStore& secrets, const LoginItem& loginItem,
                         QObject* parent)
    : QObject(parent)
    , defaults_(std::move(defaults))
    , secrets_(secrets)
    , loginItem_(loginItem)
{
    for (StoredValue* setting : stored_) setting->load();
    launchAtLogin_ = loginItem_.isEnabled();
}

AppSettings& AppSettings::shared()
{
    static const std::unique_ptr<SecretStore> secrets = SecretStore::create();
    static const std::unique_ptr<LoginItem> loginItem = LoginItem::create();
    static AppSettings settings(standardDefaults(), *secrets, *loginItem);
    return settings;
}

QString AppSettings::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lumeva/lumeva.ini");
}

std::unique_ptr<SettingsStore> AppSettings::standardDefaults() { return SettingsFile::open(standardPath()); }

bool AppSettings::experimentalGlass()
{
    // Only reads, so the file itself will do even when the store had to work on a copy.
    SettingsStore file(standardPath());
    file.keepInMemoryOnly();
    return experimentalGlass(file);
}

bool AppSettings::experimentalGlass(const SettingsStore& defaults)
{
    return defaults.contains(experimentalGlassKey) && boolReading(defaults.value(experimentalGlassKey));
}

QString AppSettings::builtInWebServiceBaseURL() { return QStringLiteral(LUMEVA_WEB_SERVICE_BASE_URL); }

QString AppSettings::builtInUpdatePushHost() { return QStringLiteral(LUMEVA_UPDATE_PUSH_HOST); }

QString AppSettings::cloudShareClientSecret()
{
    loadCloudShareSecret();
    return cloudShareClientSecret_;
}

QString AppSettings::cloudShareSecretError()
{
    loadCloudShareSecret();
    return cloudShareSecretError_;
}

void AppSettings::setCloudShareClientSecret(const QString& value)
{
    // The assigned secret replaces whatever the store holds, so the store need not be read.
    cloudShareSecretLoaded_ = true;
    cloudShareClientSecret_ = value;
    storeCloudShareSecret();
    emit cloudShareClientSecretChanged(value);
}

void AppSettings::setLaunchAtLogin(bool enabled)
{
    const std::optional<QString> failure = enabled ? loginItem_.registerItem() : loginItem_.unregisterItem();
    if (failure) qCWarning(lcSettings) << "launch at login could not be changed:" << *failure;
    launchAtLogin_ = failure ? loginItem_.isEnabled() : enabled;
    launchAtLoginError_ = failure.value_or(QString());
    emit launchAtLoginChanged(launchAtLogin_);
    emit launchAtLoginErrorChanged(launchAtLoginError_);
}

void AppSettings::setSkinSuppressed(bool suppressed, const QString& bundleID)
{
    if (bundleID.isEmpty()) return;
    QStringList suppressedIDs = suppressedSkinBundleIDs();
    if (suppressed) {
        if (suppressedIDs.contains(bundleID)) return;
        suppressedIDs.append(bundleID);
    } else {
        suppressedIDs.removeAll(bundleID);
    }
    setSuppressedSkinBundleIDs(suppressedIDs);
}

void AppSettings::reset()
{
    defaults_->remove(retiredContrastOutlineKey);
    for (StoredValue* setting : stored_) {
        if (setting->onReset() == OnReset::restoreDefault) setting->restoreDefault();
    }
    setCloudShareClientSecret({});
}

// Reads the secret once. The item holds the secret. When there is none but an older version
// left the secret in the settings file, it moves into the secret store; the clear-text copy
// goes only once the store holds a secret, so a failing store loses nothing.
void AppSettings::loadCloudShareSecret()
{
    if (cloudShareSecretLoaded_) return;
    cloudShareSecretLoaded_ = true;
    const QVariant clearText = defaults_->value(clearTextSecretKey);
    const std::optional<QString> leftover =
        clearText.typeId() == QMetaType::QString ? std::optional(clearText.toString()) : std::nullopt;

    const SecretLookup lookup = secrets_.read(secretService, secretAccount);
    switch (lookup.status) {
    case SecretLookup::Status::found:
        cloudShareClientSecret_ = lookup.value;
        defaults_->remove(clearTextSecretKey);  // a stale clear-text copy is not kept around
        break;
    case SecretLookup::Status::missing:
        cloudShareClientSecret_ = leftover.value_or(QString());
        if (leftover) storeCloudShareSecret();
        break;
    case SecretLookup::Status::failed:
        // The store may hold a newer secret, so a leftover is used for now but not moved.
        qCWarning(lcSettings) << "the client secret could not be read:" << lookup.error;
        cloudShareClientSecret_ = leftover.value_or(QString());
        setCloudShareSecretError(lookup.error);
        break;
    }
}

// Puts the current secret into the secret store (deleting the item for an empty one). Once
// the store holds it, any clear-text copy in the settings file goes.
void AppSettings::storeCloudShareSecret()
{
    const std::optional<QString> failure = cloudShareClientSecret_.isEmpty()
                                               ? secrets_.remove(secretService, secretAccount)
                                               : secrets_.write(secretService, secretAccount, cloudShareClientSecret_);
    if (failure) {
        qCWarning(lcSettings) << "the client secret could not be stored:" << *failure;
    } else {
        defaults_->remove(clearTextSecretKey);
    }
    setCloudShareSecretError(failure.value_or(QString()));
}

void AppSettings::setCloudShareSecretError(const QString& error)
{
    cloudShareSecretError_ = error;
    emit cloudShareSecretErrorChanged(error);
}
