#pragma once

#include "foundation/Scheduler.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BrowserKeys;

// One entry of a browser's bookmarks bar.
struct Bookmark {
    QString id;     // Chromium: the node's id, else the URL; Firefox: its guid
    QString title;  // else the URL
    QString url;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The bookmarks bar of the browser in front, read straight from the browser's own bookmark
// file (never written) on a thread of its own, within a time and a size, and the two things the
// skin does with it: add the page in front and open an entry in the browser.
class BrowserBookmarks final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Bookmark> items READ items NOTIFY itemsChanged)
public:
    static constexpr int kMostEntries = 50;
    // Larger bookmark files are not read.
    static constexpr qint64 kMostFileBytes = 16 * 1024 * 1024;
    // Folders nested deeper are not entered.
    static constexpr int kMostFolderDepth = 64;
    // Firefox: the largest places database copied and the most of its profile lists read; for
    // every browser, the longest title and address kept.
    static constexpr qint64 kMostPlacesBytes = 128 * 1024 * 1024;
    static constexpr qint64 kMostProfileListBytes = 64 * 1024;
    static constexpr qsizetype kMostTitleLength = 512;
    static constexpr qsizetype kMostAddressLength = 4096;
    // What one reading may take: its time, the bookmark files' bytes over every profile, and
    // the thousands of SQLite instructions its queries run.
    static constexpr int kMostReadMilliseconds = 2000;
    static constexpr qint64 kMostReadBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMostSqliteThousands = 20'000;
    // The Return that confirms the browser's add-bookmark prompt, and the reload after it.
    static constexpr double kConfirmDelay = 0.32;
    static constexpr double kReloadDelay = 0.5;

    // Opens a URL in a browser through its installed desktop entry; whether it started.
    using OpenInBrowser = std::function<bool(const QString& bundleID, const QString& name, const QString& url)>;
    // Opens a URL with the user's default handler.
    using OpenWithDefault = std::function<void(const QString& url)>;

    struct Desktop {
        QString configHome;  // $XDG_CONFIG_HOME, else ~/.config, when empty
        QString home;        // the home folder, when empty
        OpenInBrowser openInBrowser;
        OpenWithDefault openWithDefault;
    };

    // What one reading may still take; `interrupted` once it ran out or was stopped.
    struct ReadLimits {
        QDeadlineTimer deadline{kMostReadMilliseconds};
        qint64 bytes = kMostReadBytes;
        qint64 sqliteThousands = kMostSqliteThousands;
        const std::atomic<bool>* stop = nullptr;
        bool interrupted = false;

        // Whether the reading must end here (and marks it interrupted).
        bool spent();
    };

    BrowserBookmarks(BrowserKeys* keys, Scheduler& scheduler, Desktop desktop = {}, QObject* parent = nullptr);
    ~BrowserBookmarks() override;

    const QList<Bookmark>& items() const { return items_; }
    const std::optional<QString>& loadedBundle() const { return loadedBundle_; }

    // Reads the bookmarks bar of `bundleID` in the background; a second load of the same
    // browser with entries keeps them. The entries shown stay until the reading ends, and stay
    // too when it could not finish; another browser's are cleared at once.
    void load(const QString& bundleID);
    bool isLoading() const { return loading_; }
    // Whether an entry has this URL.
    bool contains(const std::optional<QString>& url) const;
    // Sends the browser of process `processID` its add-bookmark shortcut, confirms the prompt
    // and reads the bar again.
    void addCurrent(qint32 processID);
    // Opens the entry: in the browser `bundleID` (named `browserName`) through its program, else
    // with the default handler. Only http and https addresses are opened.
    void open(const Bookmark& bookmark, const std::optional<QString>& bundleID, const QString& browserName = {});

    // ---- The pure parts -----------------------------------------------------------------
    // Whether `url` is an http or https address with a host.
    static bool isWebAddress(const QString& url);
    // The bookmark file of a Chromium-family browser under `configHome`; none for a browser
    // without one here.
    static std::optional<QString> chromiumFile(const QString& bundleID, const QString& configHome);
    // The bar of `bundleID` as its files hold it now; none when the reading ran out of `limits`.
    static std::optional<QList<Bookmark>> readBar(const QString& bundleID, const QString& configHome,
                                                  const QString& home, ReadLimits& limits);
    // The bar of a Chromium bookmark file's text: depth-first, at most 50, web addresses only,
    // titles cut to kMostTitleLength. The text is read as a stream, only as far as the bar
    // goes: what it costs is bounded by its longest string, not by its size.
    static QList<Bookmark> readChromium(const QByteArray& json);
    // The same, from the regular file at `path` of at most kMostFileBytes, read a block at a
    // time within `limits`; none when the reading ran out of them.
    static std::optional<QList<Bookmark>> readChromiumFile(const QString& path, ReadLimits& limits);
    // Firefox's profile folders as its `profiles.ini` and `installs.ini` name them: the
    // installations' defaults first, then the profile marked default, then the others; each a
    // path as written (relative ones are under the Firefox folder), at most 16. A relative path
    // that climbs out of the folder is left out.
    static QStringList firefoxProfiles(const QByteArray& profilesIni, const QByteArray& installsIni);
    // The bookmarks toolbar of the Firefox places database at `path` (opened read only, never
    // written): depth-first in the toolbar's order, at most 50, web addresses only.
    static QList<Bookmark> readFirefoxPlaces(const QString& path, ReadLimits& limits);
    static QList<Bookmark> readFirefoxPlaces(const QString& path);
    // The same, from a private copy of the live database and its write-ahead log (Firefox
    // holds the live one locked), removed afterwards.
    static QList<Bookmark> readFirefoxToolbar(const QString& profileFolder, ReadLimits& limits);
    // Removes the private copies in the temporary folder that a reading of an earlier run left
    // (it was killed): the user's own, untouched for longer than any reading lasts.
    static void removeLeftCopies();

signals:
    void itemsChanged(const QList<Bookmark>& items);

private:
    QString configHome() const;
    QString homeFolder() const;
    static QList<Bookmark> loadFirefox(const QString& configHome, const QString& home, ReadLimits& limits);
    // Reads the bar of the loaded browser again, keeping what shows meanwhile.
    void readAgain();
    void finished(quint64 reading, const std::optional<QList<Bookmark>>& items);
    void setItems(QList<Bookmark> items);

    BrowserKeys* keys_;
    Scheduler& scheduler_;
    Desktop desktop_;
    QList<Bookmark> items_;
    std::optional<QString> loadedBundle_;
    TaskHandle reload_;
    bool loading_ = false;
    quint64 readings_ = 0;  // the last reading started; older answers are dropped
    std::shared_ptr<std::atomic<bool>> closing_;
    QThreadPool reader_;
};
