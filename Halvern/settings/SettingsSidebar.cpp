#include "settings/SettingsSidebar.h"

#include "foundation/IslandPlace.h"
#include "settings/SettingsIconTile.h"
#include "settings/SettingsSearch.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "shell/kit/SymbolIcon.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRowHeight = 30;
constexpr double kRowRadius = 7;
constexpr double kTileSize = 21;

// The clear button's "xmark.circle.fill".
class ClearButton final : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(18, 18);
        setToolTip(QStringLiteral("Clear"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, u"xmark.circle.fill", QRectF(rect()), 11, SettingsStyle::white(0.4));
        if (hasFocus()) SettingsStyle::paintFocusRing(painter, QRectF(rect()).adjusted(4, 4, -4, -4), 5);
    }
};

}  // namespace

SettingsSidebarRow::SettingsSidebarRow(SettingsPage page, QWidget* parent)
    : QAbstractButton(parent)
    , page_(page)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title(page));
}

void SettingsSidebarRow::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QSize SettingsSidebarRow::sizeHint() const { return {SettingsSidebar::kWidth - 24, kRowHeight}; }

bool SettingsSidebarRow::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SettingsSidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsStyle::accent());
        painter.drawRoundedRect(shape, kRowRadius, kRowRadius);
    }
    const double tileTop = (height() - kTileSize) / 2;
    SettingsIconTile::paint(painter, QPointF(7, tileTop), symbol(page_), tileColor(page_), kTileSize);
    const QFont font = SettingsStyle::font(13, selected_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(SettingsStyle::white(selected_ ? 1.0 : 0.92));
    const QRectF text(7 + kTileSize + 8, 0, width() - (7 + kTileSize + 8) - 7, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(title(page_), Qt::ElideRight, text.width()));
    if (hasFocus()) {
        if (selected_) {
            painter.setPen(QPen(SettingsStyle::white(0.85), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), kRowRadius - 1, kRowRadius - 1);
        } else {
            const double inset = SettingsStyle::kFocusReach + 0.5;
            SettingsStyle::paintFocusRing(painter, shape.adjusted(inset, inset, -inset, -inset), kRowRadius - inset);
        }
    }
}

void SettingsSidebarRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        emit stepRequested(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

SettingsSearchField::SettingsSearchField(QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , clear_(new ClearButton(this))
{
    setFixedHeight(28);
    edit_->setFrame(false);
    edit_->setPlaceholderText(QStringLiteral("Search"));
    edit_->setFont(SettingsStyle::font(13));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(palette);
    edit_->installEventFilter(this);
    clear_->hide();
    auto* layout = new QHBoxLayout(this);
    // The magnifier is painted in the first 16 points.
    layout->setContentsMargins(7 + 13 + 5, 0, 5, 0);
    layout->setSpacing(5);
    layout->addWidget(edit_, 1);
    layout->addWidget(clear_);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        edit_->clear();
        edit_->setFocus(Qt::OtherFocusReason);
    });
}

bool SettingsSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        emit downRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(SettingsStyle::white(0.08), 1));
    painter.setBrush(SettingsStyle::white(0.09));
    painter.drawRoundedRect(shape, 8, 8);
    SymbolIcon::paint(painter, u"magnifyingglass", QRectF(7, 0, 13, height()), 11, SettingsStyle::white(0.45),
                      QFont::Medium);
    // Focused, the field's own border turns to the accent.
    if (edit_->hasFocus()) {
        painter.setPen(QPen(SettingsStyle::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

SettingsSidebar::SettingsSidebar(QWidget* parent)
    : QWidget(parent)
    , search_(new SettingsSearchField(this))
    , list_(new QWidget(this))
    , listLayout_(new QVBoxLayout(list_))
{
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 14, 12, 12);
    layout->setSpacing(0);
    layout->addWidget(search_);
    layout->addSpacing(10);
    layout->addWidget(list_);
    layout->addStretch(1);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(1);
    connect(search_->edit(), &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(search_, &SettingsSearchField::downRequested, this, [this] {
        if (!rows_.empty()) rows_.front()->setFocus(Qt::TabFocusReason);
    });
    rebuild();
}

QString SettingsSidebar::query() const { return search_->edit()->text(); }
void SettingsSidebar::setQuery(const QString& query) { search_->edit()->setText(query); }

void SettingsSidebar::setSelection(SettingsPage page)
{
    selection_ = page;
    for (SettingsSidebarRow* row : rows_) row->setSelected(row->page() == page);
}

void SettingsSidebar::setNotched(bool notched)
{
    if (notched == notched_) return;
    notched_ = notched;
    rebuild();
}

std::vector<SettingsPage> SettingsSidebar::listedPages() const
{
    std::vector<SettingsPage> pages;
    for (const SettingsSidebarRow* row : rows_) pages.push_back(row->page());
    return pages;
}

QStringList SettingsSidebar::sectionLabels() const
{
    QStringList labels;
    for (const SettingsText* label : labels_) labels.push_back(label->text());
    return labels;
}

SettingsSidebarRow* SettingsSidebar::rowFor(SettingsPage page) const
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [page](auto* row) { return row->page() == page; });
    return it == rows_.end() ? nullptr : *it;
}

void SettingsSidebar::rebuild()
{
    const bool hadFocus = list_->isAncestorOf(QApplication::focusWidget());
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    labels_.clear();
    noResults_ = nullptr;

    if (SettingsSearch::trimHorizontalSpace(query()).isEmpty()) {
        addRow(SettingsPage::general);
        addRow(SettingsPage::permissions);
        addSectionLabel(IslandPlace::heading(notched_));
        for (const SettingsPage page :
             {SettingsPage::systemHUD, SettingsPage::nowPlaying, SettingsPage::calendar, SettingsPage::messages,
              SettingsPage::tray, SettingsPage::transcribe, SettingsPage::apps, SettingsPage::lockScreen}) {
            addRow(page);
        }
        addSectionLabel(QStringLiteral("Lumeva"));
        addRow(SettingsPage::about);
    } else {
        const std::vector<SettingsPage> matches = SettingsSearch::matchingPages(query());
        for (const SettingsPage page : matches) addRow(page);
        if (matches.empty()) {
            noResults_ = new SettingsText(QStringLiteral("No results"), SettingsStyle::font(12),
                                          SettingsStyle::secondaryText(), SettingsText::Lines::one, list_);
            noResults_->setContentsMargins(0, 0, 0, 0);
            auto* holder = new QWidget(list_);
            auto* holderLayout = new QHBoxLayout(holder);
            holderLayout->setContentsMargins(10, 8, 0, 0);
            holderLayout->addWidget(noResults_);
            listLayout_->addWidget(holder);
            holder->show();
        }
    }
    if (hadFocus && !rows_.empty()) rows_.front()->setFocus(Qt::OtherFocusReason);
}

void SettingsSidebar::addRow(SettingsPage page)
{
    auto* row = new SettingsSidebarRow(page, list_);
    row->setSelected(page == selection_);
    listLayout_->addWidget(row);
    row->show();
    rows_.push_back(row);
    connect(row, &QAbstractButton::clicked, this, [this, page] { emit pageChosen(page); });
    connect(row, &SettingsSidebarRow::stepRequested, this, [this, row](int direction) { step(row, direction); });
}

void SettingsSidebar::addSectionLabel(const QString& text)
{
    auto* holder = new QWidget(list_);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(10, 14, 0, 3);
    auto* label = new SettingsText(text, SettingsStyle::font(11, QFont::DemiBold), SettingsStyle::secondaryText(),
                                   SettingsText::Lines::one, holder);
    layout->addWidget(label);
    listLayout_->addWidget(holder);
    holder->show();
    labels_.push_back(label);
}

void SettingsSidebar::step(SettingsSidebarRow* from, int direction)
{
    const auto it = std::find(rows_.begin(), rows_.end(), from);
    if (it == rows_.end()) return;
    const auto index = (it - rows_.begin()) + direction;
    if (index < 0) {
        search_->edit()->setFocus(Qt::BacktabFocusReason);
        return;
    }
    if (index >= static_cast<qsizetype>(rows_.size())) return;
    SettingsSidebarRow* next = rows_[std::size_t(index)];
    next->setFocus(Qt::TabFocusReason);
    emit pageChosen(next->page());
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    // The sidebar's own plain fill, a shade above the detail column.
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.12, 0.12, 0.125));
}
