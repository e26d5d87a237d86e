#include "settings/SettingsWindow.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "settings/ActionRow.h"
#include "settings/SettingsIconTile.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QChildEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The activity the header's "Preview" shows on the island, for the pages that have one.
std::optional<island::IslandActivity> previewActivity(SettingsPage page)
{
    switch (page) {
    case SettingsPage::systemHUD: return island::IslandActivity::volume;
    case SettingsPage::nowPlaying: return island::IslandActivity::media;
    case SettingsPage::transcribe: return island::IslandActivity::transcribe;
    default: return std::nullopt;
    }
}

// The window's columns: plain fills of their own greys.
class Fill final : public QWidget {
public:
    Fill(QColor color, QWidget* parent)
        : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
    }
};

// The controls are drawn in the Fusion style whatever the desktop's own style is.
QStyle* fusionStyle()
{
    static QStyle* style = [] {
        QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (fusion) fusion->setParent(qApp);
        return fusion;
    }();
    return style;
}

// Gives a tree of widgets the Fusion style, and every widget added to it later too (a style
// set on a widget does not pass to its children). Does nothing where Fusion is the
// application's style anyway.
class FusionKeeper final : public QObject {
public:
    using QObject::QObject;

    void adopt(QWidget& root)
    {
        QStyle* fusion = fusionStyle();
        if (!fusion || QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) return;
        adoptOne(root, *fusion);
        for (QWidget* child : root.findChildren<QWidget*>()) adoptOne(*child, *fusion);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                if (child->style() != fusionStyle()) adopt(*child);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void adoptOne(QWidget& widget, QStyle& fusion)
    {
        if (widget.style() != &fusion) widget.setStyle(&fusion);
        widget.removeEventFilter(this);
        widget.installEventFilter(this);
    }
};

bool takesTabFocus(const QWidget& widget, const QWidget& window)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && widget.isVisibleTo(&window) &&
           !widget.focusProxy() && !qobject_cast<const QAbstractScrollArea*>(&widget) &&
           !qobject_cast<const QScrollBar*>(&widget);
}

}  // namespace

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent)
    : SettingsWindow(model, &buildSettingsPage, parent)
{
}

SettingsWindow::SettingsWindow(AppModel& model, PageFactory pages, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(model)
    , context_{model, model.settings()}
    , pages_(std::move(pages))
    , styleKeeper_(new FusionKeeper(this))
    , sidebar_(new SettingsSidebar(this))
    , tile_(new SettingsIconTile(symbol(selection_), tileColor(selection_), 24))
    , title_(new SettingsText(QString(), SettingsStyle::font(17, QFont::DemiBold), SettingsStyle::primaryText()))
    , subtitle_(new SettingsText(QString(), SettingsStyle::font(12), SettingsStyle::secondaryText(),
                                 SettingsText::Lines::wrap))
    , saveError_(
          new SettingsText(QString(), SettingsStyle::font(12), SettingsStyle::errorText(), SettingsText::Lines::wrap))
    , header_(new QWidget)
    , scroll_(new QScrollArea)
    , content_(nullptr)
{
    setWindowTitle(QStringLiteral("Lumeva Settings"));
    setObjectName(QStringLiteral("settingsWindow"));
    SettingsStyle::applyDarkPalette(*this);
    setFont(SettingsStyle::font(13));

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(sidebar_);
    auto* divider = new Fill(QColor::fromRgbF(0.16, 0.16, 0.16), this);
    divider->setFixedWidth(1);
    columns->addWidget(divider);
    auto* detail = new Fill(QColor::fromRgbF(0.085, 0.085, 0.085), this);
    columns->addWidget(detail, 1);

    // The header: tile, title over subtitle, and "Preview" where the page has one.
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(22, 26, 22, 16);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(tile_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    texts->addSpacing(4);
    texts->addWidget(saveError_);
    headerLayout->addLayout(texts, 1);

    // The page's cards in a scroll view that lets the detail's grey show through.
    auto* scrolled = new QWidget;
    scrolled->setAutoFillBackground(false);
    content_ = new QVBoxLayout(scrolled);
    content_->setContentsMargins(22, 0, 22, 24);
    content_->setSpacing(SettingsPageBody::kCardSpacing);
    content_->addStretch(1);
    scroll_->setWidget(scrolled);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);

    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(header_);
    detailLayout->addWidget(scroll_, 1);

    connect(sidebar_, &SettingsSidebar::pageChosen, this, &SettingsWindow::select);
    sidebar_->setNotched(model_.usesNotchAttachedShape());
    connect(&model_, &AppModel::usesNotchAttachedShapeChanged, sidebar_, &SettingsSidebar::setNotched);
    connect(&model_, &AppModel::pendingSettingsPageChanged, this, [this] {
        if (isVisible()) takePendingPage();
    });

    connect(&model_.settings().defaults(), &SettingsStore::saveErrorChanged, this, &SettingsWindow::showSaveError);

    fitToScreen();
    showHeader();
    showSaveError();
    static_cast<FusionKeeper*>(styleKeeper_)->adopt(*this);
}

SettingsWindow::~SettingsWindow() { discardPage(); }

void SettingsWindow::fitToScreen()
{
    int height = kHeight;
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const int available = screen->availableGeometry().height();
        if (available > 0) height = std::min(height, available);
    }
    setFixedSize(kWidth, height);
}

void SettingsWindow::showSaveError()
{
    const QString error = model_.settings().defaults().saveError();
    saveError_->setText(error.isEmpty()
                            ? QString()
                            : QStringLiteral("Your settings couldn't be saved (%1). Lumeva keeps your changes "
                                             "and saves them with the next one.")
                                  .arg(error));
    saveError_->setVisible(!error.isEmpty());
}

void SettingsWindow::select(SettingsPage page)
{
    if (page == selection_ && (page_ || !isVisible())) return;
    selection_ = page;
    sidebar_->setSelection(page);
    showHeader();
    if (isVisible()) buildPage();
}

void SettingsWindow::showHeader()
{
    tile_->setTile(symbol(selection_), tileColor(selection_));
    title_->setText(title(selection_));
    subtitle_->setText(subtitle(selection_));
    const std::optional<island::IslandActivity> activity = previewActivity(selection_);
    if (activity && !preview_) {
        preview_ = new SettingsButton(QStringLiteral("Preview"), header_);
        static_cast<QHBoxLayout*>(header_->layout())->addWidget(preview_, 0, Qt::AlignTop);
        static_cast<FusionKeeper*>(styleKeeper_)->adopt(*preview_);
    } else if (!activity && preview_) {
        delete preview_;
        preview_ = nullptr;
    }
    if (preview_) {
        preview_->disconnect(this);
        connect(preview_, &QPushButton::clicked, this,
                [this, activity = *activity] { model_.showForPreview(activity); });
    }
}

void SettingsWindow::buildPage()
{
    discardPage();
    page_ = pages_ ? pages_(selection_, context_) : nullptr;
    if (page_) {
        content_->insertWidget(0, page_);
        static_cast<FusionKeeper*>(styleKeeper_)->adopt(*page_);
        page_->show();
    }
    scroll_->verticalScrollBar()->setValue(0);
}

void SettingsWindow::discardPage()
{
    if (!page_) return;
    // Later, as a page's own control may have asked for the change that discards it.
    QWidget* page = page_;
    page_ = nullptr;
    content_->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitToScreen();
    takePendingPage();
    if (!page_) buildPage();
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Also when minimised: nothing of a page runs while it is out of sight.
    discardPage();
}

void SettingsWindow::takePendingPage()
{
    const std::optional<QString> pending = model_.pendingSettingsPage();
    if (!pending) return;
    model_.setPendingSettingsPage(std::nullopt);
    if (const std::optional<SettingsPage> page = settingsPageFromName(*pending)) select(*page);
}

std::vector<QWidget*> SettingsWindow::tabChain() const
{
    // Reading order: the sidebar first, then the detail column, each top to bottom and, on
    // one line, left to right.
    struct Place {
        QWidget* widget;
        int column;
        double y;
        double x;
    };
    std::vector<Place> places;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!takesTabFocus(*widget, *this)) continue;
        const QPointF centre = widget->mapTo(this, QPointF(widget->width() / 2.0, widget->height() / 2.0));
        places.push_back({widget, sidebar_->isAncestorOf(widget) ? 0 : 1, centre.y(), centre.x()});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.column != b.column ? a.column < b.column : a.y < b.y;
    });
    // Controls whose centres lie within a few points of each other share a line.
    constexpr double kLine = 8;
    for (std::size_t begin = 0; begin < places.size();) {
        std::size_t end = begin + 1;
        while (end < places.size() && places[end].column == places[begin].column &&
               places[end].y - places[begin].y < kLine) {
            ++end;
        }
        std::stable_sort(places.begin() + qsizetype(begin), places.begin() + qsizetype(end),
                         [](const Place& a, const Place& b) { return a.x < b.x; });
        begin = end;
    }
    std::vector<QWidget*> chain;
    for (const Place& place : places) chain.push_back(place.widget);
    return chain;
}

bool SettingsWindow::focusNextPrevChild(bool next)
{
    const std::vector<QWidget*> chain = tabChain();
    if (chain.empty()) return false;
    QWidget* current = QApplication::focusWidget();
    const auto it = std::find(chain.begin(), chain.end(), current);
    std::size_t index = 0;
    if (it == chain.end()) {
        index = next ? 0 : chain.size() - 1;
    } else {
        const auto at = std::size_t(it - chain.begin());
        index = next ? (at + 1) % chain.size() : (at + chain.size() - 1) % chain.size();
    }
    QWidget* target = chain[index];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (page_ && page_->isAncestorOf(target)) scroll_->ensureWidgetVisible(target, 0, 24);
    return true;
}
