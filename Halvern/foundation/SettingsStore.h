#pragma once

#include "foundation/SettingsIni.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// Keys and values kept in an INI file (see SettingsIni for the text), read once when made and
// saved through UserFile::write: a save that fails leaves the file as it was, keeps every change
// in memory and tries again with the next one. Changes are saved together on the next turn of
// the event loop, by sync(), or when the store goes.
class SettingsStore final : public QObject {
    Q_OBJECT
public:
    enum Status {
        NoError,
        AccessError,  // the file could not be read, or the last save failed
        FormatError,  // the file holds lines that are not INI
    };

    // Reads the file at `path`; a missing file is an empty store. A file that cannot be read
    // (not a regular file, too large, unreadable) leaves the store empty; status() tells, and
    // readError() says why.
    explicit SettingsStore(QString path, QObject* parent = nullptr);
    ~SettingsStore() override;

    QString fileName() const { return path_; }
    Status status() const { return status_; }
    QString readError() const { return readError_; }
    // Why the last save failed; empty when it succeeded. saveErrorChanged() follows it.
    QString saveError() const { return saveError_; }

    QVariant value(const QString& key, const QVariant& fallback = {}) const { return values_.value(key, fallback); }
    bool contains(const QString& key) const { return values_.contains(key); }
    QStringList allKeys() const { return values_.keys(); }
    // An equal value (same kind, same value) changes nothing.
    void setValue(const QString& key, const QVariant& value);
    // Removes the key and every key under it ("key/…").
    void remove(const QString& key);

    // From now on the store keeps its values in `path`, replacing whatever is there at the next
    // save, and leaves the file it was read from alone.
    void moveTo(const QString& path);
    // Changes are kept for the session only: nothing is written.
    void keepInMemoryOnly() { inMemoryOnly_ = true; }

    // Saves now what changed since the last save. False when the save failed (the store logs
    // the first failure of a run of them); true also when there was nothing to save.
    bool sync();

signals:
    void saveErrorChanged();

private:
    void changed(const QString& key);

    QString path_;
    SettingsIni document_;
    SettingsIni::Values values_;
    QSet<QString> changed_;
    bool dirty_ = false;
    bool savePending_ = false;
    bool inMemoryOnly_ = false;
    Status status_ = NoError;
    QString readError_;
    QString saveError_;  // of the last save, when it failed
};
