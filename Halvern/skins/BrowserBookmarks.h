#pragma once

#include "foundation/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class BrowserKeys;

// One entry of a browser's bookmarks bar.
struct Bookmark {
    QString id;     // Chromium: the node's id, else the URL; Firefox: its guid; Safari: the URL
    QString title;  // else the URL
    QString url;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The bookmarks bar of the browser in front, read straight from the browser's own bookmark
// file (never written), and the two things the skin does with it: add the page in front and
// open an entry in the browser.
class BrowserBookmarks final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Bookmark> items READ items NOTIFY itemsChanged)
public:
    static constexpr int kMostEntries = 50;
    // Larger bookmark files are not read.
    static constexpr qint64 kMostFileBytes = 16 * 1024 * 1024;
    // Folders nested deeper are not entered.
    static constexpr int kMostFolderDepth = 64;
    // Firefox: the largest places database copied, the most of its profile lists read, and
    // the longest title and address kept.
    static constexpr qint64 kMostPlacesBytes = 128 * 1024 * 1024;
    static constexpr qint64 kMostProfileListBytes = 64 * 1024;
    static constexpr qsizetype kMostTitleLength = 512;
    static constexpr qsizetype kMostAddressLength = 4096;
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

    BrowserBookmarks(BrowserKeys* keys, Scheduler& scheduler, Desktop desktop = {}, QObject* parent = nullptr);

    const QList<Bookmark>& items() const { return items_; }
    const std::optional<QString>& loadedBundle() const { return loadedBundle_; }

    // Reads the bookmarks bar of `bundleID`; a second load of the same browser with entries
    // keeps them.
    void load(const QString& bundleID);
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
    // The bar of a Chromium bookmark file's text: depth-first, at most 50, web addresses only.
    static QList<Bookmark> readChromium(const QByteArray& json);
    // Firefox's profile folders as its `profiles.ini` and `installs.ini` name them: the
    // installations' defaults first, then the profile marked default, then the others; each a
    // path as written (relative ones are under the Firefox folder), at most 16. A relative path
    // that climbs out of the folder is left out.
    static QStringList firefoxProfiles(const QByteArray& profilesIni, const QByteArray& installsIni);
    // The bookmarks toolbar of the Firefox places database at `path` (opened read only, never
    // written): depth-first in the toolbar's order, at most 50, web addresses only.
    static QList<Bookmark> readFirefoxPlaces(const QString& path);
    // The same, from a private copy of the live database and its write-ahead log (Firefox
    // holds the live one locked), removed afterwards.
    static QList<Bookmark> readFirefoxToolbar(const QString& profileFolder);
    // The bar of Safari's parsed bookmark tree: its leaves with web addresses, at most 50.
    static QList<Bookmark> readSafari(const QVariant& tree);

signals:
    void itemsChanged(const QList<Bookmark>& items);

private:
    QString configHome() const;
    QString homeFolder() const;
    QList<Bookmark> loadFirefox() const;
    void setItems(QList<Bookmark> items);

    BrowserKeys* keys_;
    Scheduler& scheduler_;
    Desktop desktop_;
    QList<Bookmark> items_;
    std::optional<QString> loadedBundle_;
    TaskHandle reload_;
};
