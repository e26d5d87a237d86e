#include "settings/SettingsRow.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "shell/kit/SymbolIcon.h"
#include "foundation/ToolTipText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr double kInfoSymbolSize = 10;
// The info button's clickable area reaches this far beyond its symbol.
constexpr int kInfoReach = 6;

// The help of a row: its text, wrapped at 260, 12 from every edge, on a dark sheet that
// closes on any click elsewhere.
class HelpPopover final : public QFrame {
public:
    HelpPopover(const QString& text, QWidget* parent)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("settingsHelp"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* label = new SettingsText(text, SettingsStyle::font(12), SettingsStyle::primaryText(),
                                       SettingsText::Lines::wrap, this);
        const int natural = label->sizeHint().width();
        const int width = std::min(natural, SettingsRow::kHelpWidth);
        label->setFixedSize(width, label->heightForWidth(width));
        layout->addWidget(label);
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor::fromRgbF(0.16, 0.16, 0.17));
        painter.setPen(QPen(SettingsStyle::white(0.12), 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}  // namespace

SettingsInfoButton::SettingsInfoButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setFixedSize(sizeHint());
}

void SettingsInfoButton::setLit(bool lit)
{
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

QSize SettingsInfoButton::sizeHint() const
{
    const int side = int(kInfoSymbolSize * SymbolIcon::kEmPerFontSize) + 2 * kInfoReach;
    return {side, side};
}

void SettingsInfoButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, u"info.circle", QRectF(rect()), kInfoSymbolSize, SettingsStyle::white(symbolOpacity()),
                      QFont::DemiBold);
    if (hasFocus()) {
        const double side = kInfoSymbolSize * SymbolIcon::kEmPerFontSize;
        QRectF ring(0, 0, side, side);
        ring.moveCenter(QRectF(rect()).center());
        SettingsStyle::paintFocusRing(painter, ring, side / 2);
    }
}

SettingsRow::SettingsRow(QString title, std::optional<QString> help, bool divider, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , title_(new SettingsText(std::move(title), SettingsStyle::font(13), SettingsStyle::rowTitle(),
                              SettingsText::Lines::one, this))
    , help_(std::move(help))
    , divider_(divider)
    , trailing_(trailing)
{
    setFixedHeight(SettingsStyle::kRowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(SettingsStyle::kRowInset, 0, SettingsStyle::kRowInset, 0);
    layout->setSpacing(8);
    layout->addWidget(title_, 0, Qt::AlignVCenter);
    if (help_) ensureInfoButton();
    layout->addSpacing(12 - 8);
    layout->addStretch(1);
    if (trailing_) {
        trailing_->setParent(this);
        layout->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
}

SettingsRow::~SettingsRow()
{
    if (popover_) popover_->close();
}

void SettingsRow::ensureInfoButton()
{
    if (info_) {
        info_->show();
        info_->setToolTip(literalToolTip(*help_));
        return;
    }
    info_ = new SettingsInfoButton(this);
    info_->setToolTip(literalToolTip(*help_));
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(1, info_, 0, Qt::AlignVCenter);
    connect(info_, &QAbstractButton::clicked, this, [this] { setShowingHelp(!showingHelp()); });
}

void SettingsRow::setTitle(const QString& title) { title_->setText(title); }

void SettingsRow::setHelp(const std::optional<QString>& help)
{
    help_ = help;
    if (help_) {
        ensureInfoButton();
    } else if (info_) {
        setShowingHelp(false);
        info_->hide();
    }
}

bool SettingsRow::showingHelp() const { return popover_ != nullptr; }

void SettingsRow::setShowingHelp(bool showing)
{
    if (showing == showingHelp() || (showing && (!help_ || !info_))) return;
    if (!showing) {
        QFrame* popover = popover_;
        popover_ = nullptr;
        popover->close();
        info_->setLit(false);
        emit showingHelpChanged(false);
        return;
    }
    auto* popover = new HelpPopover(*help_, this);
    popover_ = popover;
    // Any way the popover goes (a click elsewhere, Escape) closes the help.
    connect(popover, &QObject::destroyed, this, [this, popover] {
        if (popover_ != popover) return;
        popover_ = nullptr;
        if (info_) info_->setLit(false);
        emit showingHelpChanged(false);
    });
    // Below the info button, centred on it, kept on the screen.
    QPoint anchor = info_->mapToGlobal(QPoint(info_->width() / 2, info_->height()));
    QPoint topLeft(anchor.x() - popover->width() / 2, anchor.y() + 2);
    if (const QScreen* screen = info_->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
    }
    popover->move(topLeft);
    info_->setLit(true);
    popover->show();
    emit showingHelpChanged(true);
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    if (!divider_) return;
    QPainter painter(this);
    SettingsStyle::paintDivider(painter, *this);
}
