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
    QString id;     // Chromium: the node's id, else the URL; Safari: the URL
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
    // The Return that confirms the browser's add-bookmark prompt, and the reload after it.
    static constexpr double kConfirmDelay = 0.32;
    static constexpr double kReloadDelay = 0.5;

    // Opens a URL in a browser through its installed desktop entry; whether it started.
    using OpenInBrowser = std::function<bool(const QString& bundleID, const QString& name, const QString& url)>;
    // Opens a URL with the user's default handler.
    using OpenWithDefault = std::function<void(const QString& url)>;

    struct Desktop {
        QString configHome;  // $XDG_CONFIG_HOME, else ~/.config, when empty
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
    // The bar of Safari's parsed bookmark tree: its leaves with web addresses, at most 50.
    static QList<Bookmark> readSafari(const QVariant& tree);

signals:
    void itemsChanged(const QList<Bookmark>& items);

private:
    QString configHome() const;
    void setItems(QList<Bookmark> items);

    BrowserKeys* keys_;
    Scheduler& scheduler_;
    Desktop desktop_;
    QList<Bookmark> items_;
    std::optional<QString> loadedBundle_;
    TaskHandle reload_;
};
