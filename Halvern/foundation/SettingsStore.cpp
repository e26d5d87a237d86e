#include "foundation/SettingsStore.h"

#include "platform/UserFile.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace {

// Far beyond any settings file the app writes; a larger file is not read at all.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

}  // namespace

SettingsStore::SettingsStore(QString path, QObject* parent)
    : QObject(parent)
    , path_(std::move(path))
{
    const UserFile::Reading reading = UserFile::read(path_, maxFileBytes);
    switch (reading.state) {
    case UserFile::Reading::State::missing: break;
    case UserFile::Reading::State::read:
        document_ = SettingsIni::parse(reading.bytes);
        values_ = document_.values();
        if (!document_.parsed()) {
            status_ = FormatError;
            readError_ = QStringLiteral("it is not a settings file Lumeva can parse");
        }
        break;
    case UserFile::Reading::State::tooLarge:
    case UserFile::Reading::State::refused:
        status_ = AccessError;
        readError_ = reading.error;
        break;
    }
}

SettingsStore::~SettingsStore() { sync(); }

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty()) return;
    const auto existing = values_.constFind(key);
    if (existing != values_.cend() && existing->typeId() == value.typeId() && *existing == value) return;
    values_.insert(key, value);
    changed(key);
}

void SettingsStore::remove(const QString& key)
{
    const QString prefix = key + u'/';
    for (auto entry = values_.begin(); entry != values_.end();) {
        if (entry.key() == key || entry.key().startsWith(prefix)) {
            changed(entry.key());
            entry = values_.erase(entry);
        } else {
            ++entry;
        }
    }
}

void SettingsStore::moveTo(const QString& path)
{
    path_ = path;
    document_ = {};
    changed_ = QSet<QString>(values_.keyBegin(), values_.keyEnd());
    dirty_ = true;
}

void SettingsStore::changed(const QString& key)
{
    changed_.insert(key);
    dirty_ = true;
    if (savePending_) return;
    savePending_ = true;
    QMetaObject::invokeMethod(this, &SettingsStore::sync, Qt::QueuedConnection);
}

bool SettingsStore::sync()
{
    savePending_ = false;
    if (!dirty_ || inMemoryOnly_) return saveError_.isEmpty();
    const QByteArray text = document_.withValues(values_, changed_);
    if (std::optional<QString> error = UserFile::write(path_, text)) {
        status_ = AccessError;
        if (saveError_.isEmpty()) {
            qCWarning(lcSettings).noquote()
                << "the settings were not saved:" << *error << "- the changes are kept and saved with the next one";
        }
        if (saveError_ != *error) {
            saveError_ = *error;
            emit saveErrorChanged();
        }
        return false;
    }
    document_ = SettingsIni::parse(text);
    changed_.clear();
    dirty_ = false;
    status_ = NoError;
    if (!saveError_.isEmpty()) {
        qCInfo(lcSettings).noquote() << "the settings were saved again to" << path_;
        saveError_.clear();
        emit saveErrorChanged();
    }
    return true;
}
