#include "notifications/unported/NotificationDBReader.h"

#include "notifications/NotificationSource.h"
#include "notifications/NotificationText.h"
#include "notifications/unported/PropertyList.h"
#include "platform/DesktopEntries.h"
#include "notifications/unported/NotificationDatabase.h"

#include <QFile>

#include <sqlite3.h>

namespace {

constexpr double kPollInterval = 0.5;
// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the database's epoch.
constexpr double kDatabaseEpoch = 978307200.0;
// An app's identifier is a short dotted name; a longer value is no identifier.
constexpr qsizetype kMaxIdentifierLength = 255;

// Only records with a numeric date: a date of another type compares above every number and
// could never move the cursor past its record. Blobs beyond the size cap are read as none, so
// they are never loaded.
constexpr const char* kNewRecords =
    "SELECT delivered_date, CASE WHEN length(data) <= ?2 THEN data END FROM record "
    "WHERE typeof(delivered_date) IN ('integer', 'real') AND delivered_date > ?1 "
    "ORDER BY delivered_date ASC";
constexpr const char* kProbe = "SELECT count(*) FROM record";

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement prepare(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    const int result = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (result != SQLITE_OK) return nullptr;
    return statement;
}

// The path as a SQLite URI: every byte but the unreserved ones and "/" percent-encoded, so a
// "?", "#" or "%" in a folder name stays part of the path. An absolute path gets an empty
// authority, so one starting with "//" names no host.
QByteArray databaseUri(const QString& path)
{
    const QByteArray scheme = path.startsWith(u'/') ? QByteArrayLiteral("file://") : QByteArrayLiteral("file:");
    return scheme + QFile::encodeName(path).toPercentEncoding("/") + "?mode=ro";
}

QString capitalized(const QString& word)
{
    QString result;
    result.reserve(word.size());
    bool wordStart = true;
    for (const QChar c : word) {
        if (c.isSpace()) {
            result.append(c);
            wordStart = true;
            continue;
        }
        result.append(wordStart ? c.toUpper() : c.toLower());
        wordStart = false;
    }
    return result;
}

}  // namespace

void NotificationDBReader::ConnectionCloser::operator()(sqlite3* connection) const { sqlite3_close(connection); }

NotificationDBReader::NotificationDBReader(Scheduler& scheduler, QObject* parent)
    : NotificationDBReader(scheduler, NotificationDatabase::location(), parent)
{
}

NotificationDBReader::NotificationDBReader(Scheduler& scheduler, QString databasePath, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , databasePath_(std::move(databasePath))
    , cursor_(databaseTime(scheduler.clock().wallNow()))
{
}

NotificationDBReader::~NotificationDBReader() = default;

double NotificationDBReader::databaseTime(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0 - kDatabaseEpoch;
}

void NotificationDBReader::start()
{
    if (timer_.isActive()) return;
    // Records delivered before now, also those delivered while stopped, are never reported.
    cursor_ = databaseTime(scheduler_.clock().wallNow());
    timer_ = scheduler_.every(kPollInterval, [this] { poll(); });
}

void NotificationDBReader::stop() { timer_.cancel(); }

NotificationDBReader::Connection NotificationDBReader::openDatabase() const
{
    if (databasePath_.isEmpty()) return nullptr;
    sqlite3* raw = nullptr;
    const int result =
        sqlite3_open_v2(databaseUri(databasePath_).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection connection(raw);
    if (result != SQLITE_OK) return nullptr;
    return connection;
}

bool NotificationDBReader::canReadDatabase() const
{
    const Connection connection = openDatabase();
    // Preparing reads the schema: the file opens and holds the records table. No row is read.
    return connection && prepare(connection.get(), kProbe) != nullptr;
}

void NotificationDBReader::poll()
{
    const Connection connection = openDatabase();
    if (!connection) return;
    const Statement statement = prepare(connection.get(), kNewRecords);
    if (!statement) return;
    sqlite3_bind_double(statement.get(), 1, cursor_);
    sqlite3_bind_int64(statement.get(), 2, maxRecordBytes);
    // An error while stepping ends the poll; the rows read so far keep their place.
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        // Every row moves the cursor, also one that is skipped below.
        cursor_ = std::max(cursor_, sqlite3_column_double(statement.get(), 0));
        const void* blob = sqlite3_column_blob(statement.get(), 1);
        if (!blob) continue;
        const QByteArray bytes(static_cast<const char*>(blob), sqlite3_column_bytes(statement.get(), 1));
        if (const std::optional<CapturedBanner> banner = decode(bytes); banner && onNotification) {
            onNotification(*banner);
        }
    }
}

std::optional<CapturedBanner> NotificationDBReader::decode(const QByteArray& blob)
{
    if (blob.size() > maxRecordBytes) return std::nullopt;
    const std::optional<PropertyList> record = PropertyList::parseDictionary(blob);
    if (!record) return std::nullopt;

    QString app = record->root().string("app", kMaxIdentifierLength + 1);
    if (app.size() > kMaxIdentifierLength) app.clear();
    const PropertyList::Dictionary request = record->root().dictionary("req");

    const QString name = displayName(app);
    if (!NotificationSource::from(app, name).isMirrored()) return std::nullopt;

    const auto field = [&](const char* key, qsizetype maxLength) {
        return NotificationText::sanitize(request.string(key, maxLength)).trimmed();
    };
    QString title = field("titl", NotificationText::maxTitleLength);
    const QString subtitle = field("subt", NotificationText::maxTitleLength);
    QString body = field("body", NotificationText::maxBodyLength);
    // A notification with a subtitle only shows it as both title and body.
    if (title.isEmpty()) title = subtitle;
    if (body.isEmpty()) body = subtitle;
    if (title.isEmpty() || body.isEmpty()) return std::nullopt;
    return CapturedBanner{app, name, title, body};
}

QString NotificationDBReader::displayName(const QString& bundleID)
{
    if (bundleID.isEmpty()) return {};
    if (const std::optional<DesktopEntry> entry = DesktopEntries::installed().forApp(bundleID, {});
        entry && !entry->name.isEmpty()) {
        return entry->name;
    }
    return capitalized(bundleID.split(u'.').last());
}
