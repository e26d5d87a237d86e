#include "foundation/VirtualScheduler.h"
#include "notifications/unported/NotificationDBReader.h"
#include "notifications/NotificationText.h"
#include "notifications/unported/PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <plist/plist.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// ---- Records as the notification service stores them ------------------------------------

struct Fields {
    const char* app = "com.apple.MobileSMS";
    const char* title = nullptr;  // "titl"; absent when null
    const char* subtitle = nullptr;
    const char* body = nullptr;
};

enum class Encoding { binary, xml };

QByteArray serialized(plist_t root, Encoding encoding)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    QByteArray result;
    if (encoding == Encoding::binary) {
        plist_to_bin(root, &bytes, &length);
        result = QByteArray(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(root, &bytes, &length);
        result = QByteArray(bytes, qsizetype(length));
        plist_to_xml_free(bytes);
    }
    plist_free(root);
    return result;
}

QByteArray record(const Fields& fields, Encoding encoding = Encoding::binary)
{
    plist_t root = plist_new_dict();
    if (fields.app) plist_dict_set_item(root, "app", plist_new_string(fields.app));
    plist_t request = plist_new_dict();
    if (fields.title) plist_dict_set_item(request, "titl", plist_new_string(fields.title));
    if (fields.subtitle) plist_dict_set_item(request, "subt", plist_new_string(fields.subtitle));
    if (fields.body) plist_dict_set_item(request, "body", plist_new_string(fields.body));
    plist_dict_set_item(root, "req", request);
    return serialized(root, encoding);
}

QByteArray message(const char* sender, const char* text) { return record({.title = sender, .body = text}); }

// A binary list written object by object: the magic, the objects, the offset table (one byte
// an offset) and the trailer, with one-byte references and object 0 at the top.
QByteArray binaryList(const std::vector<QByteArray>& objects)
{
    QByteArray bytes("bplist00");
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        offsets.append(char(bytes.size()));
        bytes.append(object);
    }
    const auto tableAt = char(bytes.size());
    bytes.append(offsets);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(1)).append(char(1));
    bytes.append(QByteArray(7, '\0')).append(char(objects.size()));
    bytes.append(QByteArray(8, '\0'));
    bytes.append(QByteArray(7, '\0')).append(tableAt);
    return bytes;
}

// {"app": "com.apple.MobileSMS", "req": <the dictionary itself>}
QByteArray cyclicRecord()
{
    return binaryList({QByteArray("\xD2\x01\x02\x03\x00", 5),
                       QByteArray("\x53"
                                  "app"),
                       QByteArray("\x53"
                                  "req"),
                       QByteArray("\x5F\x10\x13"
                                  "com.apple.MobileSMS")});
}

// {"app": ..., "req": A0} where each array A(i) holds A(i+1) twice: a few hundred bytes that
// expand to 2^40 nodes.
QByteArray sharedContainerRecord()
{
    std::vector<QByteArray> objects{QByteArray("\xD2\x01\x02\x03\x04", 5),
                                    QByteArray("\x53"
                                               "app"),
                                    QByteArray("\x53"
                                               "req"),
                                    QByteArray("\x5F\x10\x13"
                                               "com.apple.MobileSMS")};
    for (int level = 0; level < 40; ++level) {
        const char next = char(objects.size() + 1);
        objects.push_back(QByteArray("\xA2", 1).append(next).append(next));
    }
    objects.push_back(QByteArray("\x08", 1));  // false
    return binaryList(objects);
}

// ---- A database file as the notification service keeps it --------------------------------

class NotificationDatabaseFile {
public:
    explicit NotificationDatabaseFile(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        if (sqlite3_open(QFile::encodeName(path).constData(), &connection_) != SQLITE_OK) std::abort();
        execute("CREATE TABLE record (rec_id INTEGER PRIMARY KEY, app_id INTEGER, data BLOB, delivered_date REAL)");
    }
    ~NotificationDatabaseFile() { sqlite3_close(connection_); }

    // A record delivered at `date` (seconds since 2001); a null `data` stores NULL.
    void add(double date, const QByteArray& data)
    {
        insert([&](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, date); }, data);
    }
    // A record whose date is stored as text.
    void addWithTextDate(const char* date, const QByteArray& data)
    {
        insert([&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, date, -1, SQLITE_TRANSIENT); }, data);
    }

    void execute(const char* sql)
    {
        if (sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }

private:
    template <typename BindDate>
    void insert(BindDate bindDate, const QByteArray& data)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection_, "INSERT INTO record (delivered_date, data) VALUES (?1, ?2)", -1, &statement,
                               nullptr) != SQLITE_OK) {
            std::abort();
        }
        bindDate(statement);
        if (data.isNull()) {
            sqlite3_bind_null(statement, 2);
        } else {
            sqlite3_bind_blob(statement, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
        sqlite3_finalize(statement);
    }

    sqlite3* connection_ = nullptr;
};

std::string describe(const std::optional<CapturedBanner>& banner)
{
    if (!banner) return "<none>";
    return (banner->bundleID + u'|' + banner->appName + u'|' + banner->title + u'|' + banner->body).toStdString();
}

// A reader of a database file in a folder of its own, on a virtual clock, with what it reported.
class NotificationDBReaderPolling : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("db2/db"));
    NotificationDatabaseFile database{path};
    VirtualScheduler scheduler;
    NotificationDBReader reader{scheduler, path};
    QStringList reported;
    std::string reports() const { return reported.join(u", ").toStdString(); }
    // The database's time of the moment the reader starts.
    double started = NotificationDBReader::databaseTime(scheduler.clock().wallNow());

    void SetUp() override
    {
        reader.onNotification = [this](const CapturedBanner& banner) {
            reported.append(banner.title + u':' + banner.body);
        };
    }
};

}  // namespace

TEST(NotificationRecord, OnlyMessagesAndWhatsAppWithATitleAndABodyAreDecoded)
{
    struct Case {
        const char* what;
        QByteArray blob;
        const char* expected;
    };
    const std::string huge(NotificationDBReader::maxRecordBytes, 'x');
    const QByteArray tooLarge = record({.title = "Anna", .body = huge.c_str()});
    const QByteArray valid = message("Anna", "See you");
    const Case cases[] = {
        {"a message", valid, "com.apple.MobileSMS|Mobilesms|Anna|See you"},
        {"XML", record({.title = "Anna", .body = "See you"}, Encoding::xml),
         "com.apple.MobileSMS|Mobilesms|Anna|See you"},
        {"subtitle for an empty title", record({.title = "", .subtitle = "Anna", .body = "See you"}),
         "com.apple.MobileSMS|Mobilesms|Anna|See you"},
        {"subtitle for an empty body", record({.title = "Anna", .subtitle = "Work", .body = ""}),
         "com.apple.MobileSMS|Mobilesms|Anna|Work"},
        {"subtitle only: title and body", record({.subtitle = "Anna"}), "com.apple.MobileSMS|Mobilesms|Anna|Anna"},
        {"title only", record({.title = "Anna", .subtitle = "", .body = ""}), "<none>"},
        {"invisible title", record({.title = " \u200B ", .body = "See you"}), "<none>"},
        {"cleaned and trimmed", message(" Anna\u200D ", "Line one\nLine two "),
         "com.apple.MobileSMS|Mobilesms|Anna|Line one Line two"},
        {"WhatsApp, not installed", record({.app = "net.whatsapp.WhatsApp", .title = "Bob", .body = "Hi"}),
         "net.whatsapp.WhatsApp|Whatsapp|Bob|Hi"},
        {"WhatsApp, named by its entry", record({.app = "org.example.WhatsAppClient", .title = "Bob", .body = "Hi"}),
         "org.example.WhatsAppClient|Chat Window|Bob|Hi"},
        {"Slack", record({.app = "com.tinyspeck.slackmacgap", .title = "Bob", .body = "Hi"}), "<none>"},
        {"Telegram", record({.app = "ru.keepcoder.Telegram", .title = "Bob", .body = "Hi"}), "<none>"},
        {"Mail", record({.app = "com.apple.mail", .title = "Bob", .body = "Hi"}), "<none>"},
        {"FaceTime", record({.app = "com.apple.FaceTime", .title = "Bob", .body = "Hi"}), "<none>"},
        {"another app", record({.app = "org.example.Editor", .title = "Bob", .body = "Hi"}), "<none>"},
        {"no app", record({.app = nullptr, .title = "Bob", .body = "Hi"}), "<none>"},
        {"not a property list", QByteArray("Anna: See you"), "<none>"},
        {"empty", QByteArray(), "<none>"},
        {"truncated", valid.left(valid.size() - 12), "<none>"},
        {"cyclic", cyclicRecord(), "<none>"},
        {"larger than a record can be", tooLarge, "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(NotificationDBReader::decode(c.blob)), c.expected) << c.what;
    }
}

TEST(NotificationRecord, ValuesOfTheWrongTypeCountAsEmpty)
{
    const auto build = [](auto fill) {
        plist_t root = plist_new_dict();
        fill(root);
        return serialized(root, Encoding::binary);
    };
    const QByteArray topLevelArray = [] {
        plist_t root = plist_new_array();
        plist_array_append_item(root, plist_new_string("com.apple.MobileSMS"));
        return serialized(root, Encoding::binary);
    }();
    const QByteArray requestIsText = build([](plist_t root) {
        plist_dict_set_item(root, "app", plist_new_string("com.apple.MobileSMS"));
        plist_dict_set_item(root, "req", plist_new_string("Anna: See you"));
    });
    const QByteArray titleIsNumber = build([](plist_t root) {
        plist_dict_set_item(root, "app", plist_new_string("com.apple.MobileSMS"));
        plist_t request = plist_new_dict();
        plist_dict_set_item(request, "titl", plist_new_uint(7));
        plist_dict_set_item(request, "subt", plist_new_string("Anna"));
        plist_dict_set_item(request, "body", plist_new_string("See you"));
        plist_dict_set_item(root, "req", request);
    });
    const QByteArray appIsData = build([](plist_t root) {
        plist_dict_set_item(root, "app", plist_new_data("com.apple.MobileSMS", 19));
        plist_t request = plist_new_dict();
        plist_dict_set_item(request, "titl", plist_new_string("Anna"));
        plist_dict_set_item(request, "body", plist_new_string("See you"));
        plist_dict_set_item(root, "req", request);
    });
    EXPECT_EQ(describe(NotificationDBReader::decode(topLevelArray)), "<none>");
    EXPECT_EQ(describe(NotificationDBReader::decode(requestIsText)), "<none>");
    EXPECT_EQ(describe(NotificationDBReader::decode(titleIsNumber)), "com.apple.MobileSMS|Mobilesms|Anna|See you");
    EXPECT_EQ(describe(NotificationDBReader::decode(appIsData)), "<none>") << "no app, no source";
}

TEST(NotificationRecord, OutsideTextCostsBoundedWork)
{
    const std::string longTitle(5000, 'a');
    const std::string longBody(50000, 'b');
    const std::optional<CapturedBanner> banner =
        NotificationDBReader::decode(record({.title = longTitle.c_str(), .body = longBody.c_str()}));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title.size(), NotificationText::maxTitleLength);
    EXPECT_EQ(banner->body.size(), NotificationText::maxBodyLength);
    const std::string emojiAtTheCut = std::string(NotificationText::maxTitleLength - 1, 'a') + "\U0001F600";
    const std::optional<CapturedBanner> cut =
        NotificationDBReader::decode(record({.title = emojiAtTheCut.c_str(), .body = "b"}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->title, QString(NotificationText::maxTitleLength - 1, u'a'))
        << "a character is kept whole or not at all";

    // Arrays that hold the same array twice, forty deep: expanding them would never end.
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(PropertyList::sharesContainers(sharedContainerRecord()));
    EXPECT_EQ(NotificationDBReader::decode(sharedContainerRecord()), std::nullopt);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(PropertyList::sharesContainers(message("Anna", "See you")));
    EXPECT_FALSE(PropertyList::sharesContainers(record({.title = "Anna"}, Encoding::xml)));
}

TEST(NotificationRecord, AppsAreNamedByTheirEntryElseByTheirIdentifier)
{
    const std::pair<const char*, const char*> cases[] = {
        {"net.whatsapp.WhatsApp", "Whatsapp"},
        {"com.apple.MobileSMS", "Mobilesms"},
        {"org.example.Editor", "Example Editor"},
        {"org.example.WhatsAppClient", "Chat Window"},
        {"plainname", "Plainname"},
        {"org.example.two words", "Two Words"},
        {"../applications/org.example.Editor", "Editor"},  // not a desktop id: no entry is looked up
        {"", ""},
    };
    for (const auto& [bundleID, name] : cases) {
        EXPECT_EQ(NotificationDBReader::displayName(QString::fromUtf8(bundleID)), QString::fromUtf8(name)) << bundleID;
    }
}

TEST_F(NotificationDBReaderPolling, ReportsEachNewRecordOnceOldestFirst)
{
    database.add(started - 5, message("Old", "before the start"));
    database.add(started, message("Same", "delivered at the start"));
    reader.start();
    EXPECT_TRUE(reader.isRunning());
    database.add(started + 3, message("Cy", "three"));
    database.add(started + 1, message("Ann", "one"));
    database.add(started + 2, message("Bo", "two"));
    database.add(started + 4, record({.app = "com.tinyspeck.slackmacgap", .title = "Dee", .body = "four"}));
    scheduler.advance(0.5);
    EXPECT_EQ(reports(), "Ann:one, Bo:two, Cy:three");
    EXPECT_EQ(reader.cursor(), started + 4) << "a skipped record still moves the cursor";

    scheduler.advance(0.5);
    EXPECT_EQ(reported.size(), 3) << "nothing is reported twice";

    reported.clear();
    database.add(started + 5, QByteArray());  // a record without data
    const std::string huge(NotificationDBReader::maxRecordBytes, 'x');
    database.add(started + 6, record({.title = "Big", .body = huge.c_str()}));
    database.addWithTextDate("later", message("Text", "date"));
    scheduler.advance(0.5);
    database.add(started + 7, message("Eve", "seven"));
    scheduler.advance(1.0);
    EXPECT_EQ(reports(), "Eve:seven") << "records without a numeric date are never reported";
    EXPECT_EQ(reader.cursor(), started + 7);
}

TEST_F(NotificationDBReaderPolling, StartsFromNowAndOnlyOnce)
{
    reader.start();
    scheduler.advance(0.2);
    reader.start();  // already running: the cursor stays
    database.add(started + 0.1, message("Ann", "between the two starts"));
    scheduler.advance(0.3);
    EXPECT_EQ(reports(), "Ann:between the two starts");

    reader.stop();
    EXPECT_FALSE(reader.isRunning());
    const double stoppedAt = reader.cursor();
    database.add(started + 2, message("Bo", "while stopped"));
    scheduler.advance(10);
    EXPECT_EQ(reader.cursor(), stoppedAt) << "no poll while stopped";
    reader.start();
    scheduler.advance(1);
    EXPECT_EQ(reported.size(), 1) << "a record delivered while stopped is never reported";
    reader.stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(NotificationDBReader, ProbesWhetherTheDatabaseCanBeRead)
{
    QTemporaryDir dir;
    VirtualScheduler scheduler;
    const auto readable = [&](const QString& path) { return NotificationDBReader(scheduler, path).canReadDatabase(); };

    const QString empty = dir.filePath(QStringLiteral("empty/db"));
    NotificationDatabaseFile emptyTable(empty);
    EXPECT_TRUE(readable(empty)) << "an empty records table";

    EXPECT_FALSE(readable(QString())) << "no database on this desktop";
    EXPECT_FALSE(readable(dir.filePath(QStringLiteral("missing/db"))));
    EXPECT_FALSE(readable(dir.path())) << "a folder";

    const QString garbage = dir.filePath(QStringLiteral("garbage"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(readable(garbage)) << "not a database";

    const QString otherTables = dir.filePath(QStringLiteral("other/db"));
    {
        NotificationDatabaseFile other(otherTables);
        other.execute("DROP TABLE record");
        other.execute("CREATE TABLE app (app_id INTEGER PRIMARY KEY)");
    }
    EXPECT_FALSE(readable(otherTables)) << "no records table";

    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(empty, QFileDevice::WriteOwner));
        EXPECT_FALSE(readable(empty)) << "not readable for this user";
    }

    // Nothing reads a database that is not there, and nothing is left behind.
    NotificationDBReader none(scheduler, QString());
    EXPECT_FALSE(none.openDatabase());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(NotificationDBReader, OpensTheFileItsPathNames)
{
    // A folder name that a URI would read otherwise, and the file such a reading would open.
    struct Case {
        const char* folder;
        const char* misread;
    };
    const Case cases[] = {
        {"with space", nullptr}, {"what?", "what"},  // "?" would start the query
        {"hash#tag", "hash"},                        // "#" would start the fragment
        {"100%41", "100A/db"},                       // "%41" would be decoded
        {"", nullptr},                               // the path starts with "//", which would start an authority
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = *c.folder ? dir.path() + u'/' + QString::fromUtf8(c.folder) + QStringLiteral("/db")
                                       : u'/' + dir.filePath(QStringLiteral("db"));
        NotificationDatabaseFile right(path);
        right.add(1e9, message("Right", "file"));
        std::optional<NotificationDatabaseFile> wrong;
        if (c.misread) {
            wrong.emplace(dir.filePath(QString::fromUtf8(c.misread)));
            wrong->add(1e9, message("Wrong", "file"));
        }

        VirtualScheduler scheduler;
        scheduler.manualClock().setWallStart(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        NotificationDBReader reader(scheduler, path);
        QStringList reported;
        reader.onNotification = [&](const CapturedBanner& banner) { reported.append(banner.title); };
        EXPECT_TRUE(reader.canReadDatabase()) << c.folder;
        reader.start();
        scheduler.advance(0.5);
        EXPECT_EQ(reported.join(u", ").toStdString(), "Right") << c.folder;
    }
}
