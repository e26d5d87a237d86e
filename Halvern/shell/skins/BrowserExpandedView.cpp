#include "shell/skins/BrowserExpandedView.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "platform/DesktopPermissions.h"
#include "shell/kit/AppIconImage.h"
#include "shell/kit/AppTint.h"
#include "shell/skins/BookmarkDock.h"
#include "shell/island/FlankWidgets.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/skins/TabCarousel.h"
#include "skins/BrowserBookmarks.h"
#include "skins/BrowserController.h"
#include "skins/BrowserKeys.h"
#include "skins/ScriptedBrowser.h"
#include "skins/BrowserServices.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/SkinCatalog.h"
#include "foundation/ToolTipText.h"
#include "shell/kit/IslandText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kButtonHeight = 28;

}  // namespace

QString tabCountText(int count)
{
    if (count <= 0) return {};
    return count == 1 ? islandText("1 tab") : islandText("%1 tabs").arg(count);
}

QString bookmarkButtonHelp(bool bookmarked, const QString& appName)
{
    return bookmarked ? QStringLiteral("Bookmarked")
                      : QStringLiteral("Add to ") + appName + QStringLiteral(" bookmarks");
}

SkinButton::SkinButton(QString symbol, QString label, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , label_(std::move(label))
    , symbolColor_(IslandTheme::white(0.9))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label_);
    if (!label_.isEmpty()) setText(label_);
}

void SkinButton::setSymbol(const QString& symbol)
{
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SkinButton::setSymbolColor(const QColor& color)
{
    if (color == symbolColor_) return;
    symbolColor_ = color;
    update();
}

QSize SkinButton::sizeHint() const
{
    if (label_.isEmpty()) return {static_cast<int>(kButtonHeight), static_cast<int>(kButtonHeight)};
    const double text = QFontMetricsF(IslandLabel::font(12, QFont::DemiBold)).horizontalAdvance(label_);
    return {static_cast<int>(std::ceil(12 + 14 + 6 + text + 14)), static_cast<int>(kButtonHeight)};
}

void SkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(IslandTheme::white(0.14), 1));
    painter.setBrush(IslandTheme::white(isDown() ? 0.2 : underMouse() ? 0.16 : 0.11));
    painter.drawRoundedRect(plate, plate.height() / 2, plate.height() / 2);
    if (label_.isEmpty()) {
        SymbolIcon::paint(painter, symbol_, plate, 13, symbolColor_, QFont::DemiBold);
        return;
    }
    const QRectF symbol(14, 0, 14, height());
    SymbolIcon::paint(painter, symbol_, symbol, 12, symbolColor_, QFont::DemiBold);
    painter.setFont(IslandLabel::font(12, QFont::DemiBold));
    painter.setPen(IslandTheme::primary());
    painter.drawText(QRectF(symbol.right() + 6, 0, width() - symbol.right() - 6 - 12, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label_);
}

BrowserExpandedView::BrowserExpandedView(BrowserServices& browser, FrontmostAppMonitor& monitor,
                                         DesktopPermissions& permissions, const AppSettings& settings,
                                         const FrontmostApp& app, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , browser_(browser)
    , monitor_(monitor)
    , permissions_(permissions)
    , app_(app)
    , scheduler_(scheduler)
    , name_(new IslandLabel({}, app.name, {14, QFont::Bold, IslandTheme::primary()}))
    , domain_(new IslandLabel({}, {}, {10, QFont::Medium, {}}))
    , count_(new IslandLabel({}, {}, {10, QFont::DemiBold, IslandTheme::white(0.4)}))
    , tabRow_(new QWidget)
    , carousel_(new TabCarousel(scheduler, browser.thumbnails(), browser.favicons(), settings.animationSpeed()))
    , noTabs_(new QWidget)
    , title_(new IslandLabel({}, {}, {12, QFont::DemiBold, IslandTheme::white(0.85)}))
    , hint_(new IslandLabel({}, {}, {11, QFont::Medium, IslandTheme::white(0.4)}))
    , newTab_(new SkinButton(QStringLiteral("plus"), QStringLiteral("New Tab")))
    , reload_(new SkinButton(QStringLiteral("arrow.clockwise"), {}))
    , copyLink_(new SkinButton(QStringLiteral("link"), {}))
    , bookmark_(new SkinButton(QStringLiteral("bookmark"), {}))
    , dock_(new BookmarkDock(browser.favicons(), scheduler))
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(9);
    // The rows stand in the middle of the card, which may be taller than they are.
    rows->addStretch(1);

    // Row 1: the browser, the site, the tab count.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    icon_ = new AppIconImage(app_.bundleID, app_.name, 26);
    header->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(name_);
    names->addWidget(domain_);
    header->addLayout(names, 1);
    header->addWidget(count_, 0, Qt::AlignVCenter);
    rows->addLayout(header);

    // Row 2: the carousel, or what the desktop gives in its place.
    auto* stack = new QVBoxLayout(tabRow_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(carousel_);
    auto* texts = new QVBoxLayout(noTabs_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addStretch();
    texts->addWidget(title_, 0, Qt::AlignHCenter);
    texts->addWidget(hint_, 0, Qt::AlignHCenter);
    texts->addStretch();
    noTabs_->setMinimumHeight(74);
    stack->addWidget(noTabs_);
    rows->addWidget(tabRow_);

    // Row 3: the controls.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(newTab_);
    controls->addStretch(1);
    controls->addSpacing(4);
    reload_->setToolTip(QStringLiteral("Reload"));
    reload_->setAccessibleName(QStringLiteral("Reload"));
    copyLink_->setToolTip(QStringLiteral("Copy Link"));
    copyLink_->setAccessibleName(QStringLiteral("Copy Link"));
    for (SkinButton* button : {reload_, copyLink_, bookmark_}) controls->addWidget(button);
    rows->addLayout(controls);

    // Row 4: the bookmarks bar, only with bookmarks.
    rows->addWidget(dock_);
    rows->addStretch(1);

    connect(newTab_, &QAbstractButton::clicked, this, [this] { press(BrowserKeys::newTab()); });
    connect(reload_, &QAbstractButton::clicked, this, [this] { press(BrowserKeys::reload()); });
    connect(copyLink_, &QAbstractButton::clicked, this, &BrowserExpandedView::copyLink);
    connect(bookmark_, &QAbstractButton::clicked, this, &BrowserExpandedView::addBookmark);
    carousel_->onCommit = [this](int tab) {
        browser_.activateTab(app_, monitor_.windowTitle(), tab);
        refreshSoon();
    };
    dock_->onOpen = [this](const Bookmark& bookmark) { browser_.bookmarks().open(bookmark, app_.bundleID, app_.name); };

    BrowserBookmarks& bookmarks = browser_.bookmarks();
    connect(&monitor_, &FrontmostAppMonitor::browserChanged, this, &BrowserExpandedView::refresh);
    connect(&monitor_, &FrontmostAppMonitor::windowTitleChanged, this, &BrowserExpandedView::refresh);
    connect(&monitor_, &FrontmostAppMonitor::browserTreeReadingChanged, this, &BrowserExpandedView::refresh);
    connect(&bookmarks, &BrowserBookmarks::itemsChanged, this, &BrowserExpandedView::refresh);
    // Browser control is read from the desktop entries only when first needed and again when the
    // permissions change, not at every refresh (each of the browser's title changes).
    connect(&permissions_, &DesktopPermissions::changed, this, [this] {
        browserControl_.reset();
        refresh();
    });
    bookmarks.load(app_.bundleID);
    refresh();
}

void BrowserExpandedView::setApp(const FrontmostApp& app)
{
    const bool other = app.bundleID != app_.bundleID;
    app_ = app;
    name_->setText(app_.name);
    if (other) browser_.bookmarks().load(app_.bundleID);
    refresh();
}

QColor BrowserExpandedView::tint() const { return AppTint::tint(app_.bundleID, app_.name); }

QString BrowserExpandedView::titleText() const { return title_->isVisible() ? title_->text() : QString(); }

QString BrowserExpandedView::hintText() const { return hint_->text(); }

QString BrowserExpandedView::tabCountLabel() const { return count_->text(); }

void BrowserExpandedView::refresh()
{
    const FrontmostAppMonitor& monitor = monitor_;
    const BrowserState& browser = monitor.browser();
    const QColor appTint = tint();
    domain_->setText(browser.domain.value_or(islandText("Browsing")));
    domain_->setColor(appTint);
    count_->setText(tabCountText(static_cast<int>(browser.tabs.size())));

    const bool tabs = !browser.tabs.isEmpty();
    carousel_->setVisible(tabs);
    noTabs_->setVisible(!tabs);
    if (tabs) {
        carousel_->setTint(appTint);
        carousel_->setTabs(browser.tabs);
    } else if (!browser_.canReadTabs()) {
        // Tabs cannot be read here; the desktop gives the front window's title.
        const std::optional<QString> context =
            SkinCatalog::context(monitor.windowTitle(), SkinDefinition::Kind::browser, app_.name);
        title_->setText(context.value_or(QString()));
        title_->setVisible(context.has_value());
        hint_->setText(islandText("Tabs can't be read on this desktop"));
    } else if (!browser_.scripts().isAvailable()) {
        // Read through the accessibility bus: until the browser shows its tabs there, the
        // window's title stands in, and the hint says how to let it show them.
        const std::optional<QString> context =
            SkinCatalog::context(monitor.windowTitle(), SkinDefinition::Kind::browser, app_.name);
        title_->setText(context.value_or(QString()));
        title_->setVisible(context.has_value());
        hint_->setText(treeHint());
    } else {
        title_->setVisible(false);
        hint_->setText(islandText("Allow automation for %1 to preview tabs").arg(app_.name));
    }

    const bool bookmarked = browser_.bookmarks().contains(browser.url);
    bookmark_->setSymbol(bookmarked ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark"));
    bookmark_->setSymbolColor(bookmarked ? appTint : IslandTheme::white(0.9));
    const QString help = bookmarkButtonHelp(bookmarked, app_.name);
    bookmark_->setToolTip(literalToolTip(help));
    bookmark_->setAccessibleName(help);

    const QList<Bookmark>& items = browser_.bookmarks().items();
    dock_->setItems(items);
    dock_->setTint(appTint);
    dock_->setVisible(!items.isEmpty());
}

QString BrowserExpandedView::treeHint() const
{
    if (monitor_.browserTreeReading() == BrowserController::TreeReading::unreadable)
        return islandText("%1 did not answer in time").arg(app_.name);
    // Granted, but a browser that was running then keeps its old switch until it starts again.
    if (!browserControl_) browserControl_ = permissions_.browserControlEnabled();
    if (*browserControl_) return islandText("Restart %1 once to list its tabs").arg(app_.name);
    return islandText("Allow browser control to list tabs");
}

void BrowserExpandedView::refreshSoon()
{
    std::erase_if(refreshes_, [](const TaskHandle& task) { return !task.isActive(); });
    QPointer<FrontmostAppMonitor> monitor(&monitor_);
    refreshes_.push_back(scheduler_.after(kRefreshDelay, [monitor] {
        if (!monitor) return;
        monitor->lastBrowserFetch.reset();
        monitor->refreshBrowserState();
    }));
}

void BrowserExpandedView::press(Keystroke key)
{
    Haptics::tick();
    browser_.keys().press(app_.processID, key);
    refreshSoon();
}

void BrowserExpandedView::copyLink()
{
    Haptics::tick();
    const std::optional<QString> url = monitor_.browser().url;
    if (!url) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(*url);
}

void BrowserExpandedView::addBookmark()
{
    Haptics::tick();
    BrowserBookmarks& bookmarks = browser_.bookmarks();
    // The button never removes a bookmark.
    if (bookmarks.contains(monitor_.browser().url)) return;
    bookmarks.addCurrent(app_.processID);
}
