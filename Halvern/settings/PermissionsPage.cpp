#include "settings/PermissionsPage.h"

#include <algorithm>
#include <array>

namespace permissionspage {

namespace {
constexpr std::array<Kind, 1> kCore{Kind::accessibility};
constexpr std::array<Kind, 6> kOptional{Kind::calendar,        Kind::microphone, Kind::fullDisk,
                                        Kind::screenRecording, Kind::contacts,   Kind::automation};
}  // namespace

std::span<const Kind> coreKinds() { return kCore; }
std::span<const Kind> optionalKinds() { return kOptional; }

QString summary(std::span<const Kind> kinds, const PermissionsService::Statuses& statuses)
{
    const auto granted = std::count_if(kinds.begin(), kinds.end(), [&](Kind kind) {
        const auto it = statuses.find(kind);
        return it != statuses.end() && it->second == Status::granted;
    });
    return QStringLiteral("%1 of %2 granted").arg(granted).arg(kinds.size());
}

QColor tileColor(Kind kind)
{
    switch (kind) {
    case Kind::accessibility: return QColor::fromRgbF(0.04f, 0.52f, 1.0f);
    case Kind::calendar: return QColor::fromRgbF(1.0f, 0.28f, 0.24f);
    case Kind::microphone: return QColor::fromRgbF(1.0f, 0.62f, 0.04f);
    case Kind::fullDisk: return QColor::fromRgbF(0.55f, 0.56f, 0.62f);
    case Kind::screenRecording: return QColor::fromRgbF(0.75f, 0.35f, 0.96f);
    case Kind::contacts: return QColor::fromRgbF(0.36f, 0.62f, 0.98f);
    case Kind::automation: return QColor::fromRgbF(0.2f, 0.72f, 0.62f);
    }
    return {};
}

QColor grantedColor() { return QColor::fromRgbF(0.24f, 0.78f, 0.42f); }
QColor deniedColor() { return QColor::fromRgbF(1.0f, 0.36f, 0.3f); }

StatusLook statusLook(Kind kind, Status status, bool available)
{
    if (!available && !PermissionsService::standIn(kind).isEmpty())
        return {QStringLiteral("minus.circle"), QStringLiteral("Not needed here"), {}};
    if (!available) return {QStringLiteral("minus.circle"), QStringLiteral("Not available on this desktop"), {}};
    switch (status) {
    case Status::granted: return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted"), grantedColor()};
    case Status::denied: return {QStringLiteral("xmark.circle.fill"), QStringLiteral("Denied"), deniedColor()};
    case Status::notRequested:
    case Status::unknown: break;
    }
    return {QStringLiteral("circle.dashed"), QStringLiteral("Not granted"), {}};
}

QString reason(Kind kind, bool available, bool notched)
{
    const QString standIn = available ? QString() : PermissionsService::standIn(kind);
    const QString reason = PermissionsService::reason(kind, notched);
    return standIn.isEmpty() ? reason : reason + QLatin1Char(' ') + standIn;
}

std::optional<QString> buttonTitle(Status status, bool available)
{
    if (!available || status == Status::granted) return std::nullopt;
    return status == Status::denied ? QStringLiteral("Open Settings") : QStringLiteral("Grant…");
}

}  // namespace permissionspage

// ---- The page ---------------------------------------------------------------------------

#include "core/AppModel.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

using permissionspage::Kind;

// The status beside a permission: a coloured symbol and its text.
class StatusLabel final : public QWidget {
public:
    explicit StatusLabel(QWidget* parent = nullptr)
        : QWidget(parent)
        , text_(new SettingsText({}, SettingsStyle::font(11, QFont::Medium), SettingsStyle::secondaryText(),
                                 SettingsText::Lines::one, this))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 0, 0);  // room for the symbol
        layout->addWidget(text_);
    }
    void show(const permissionspage::StatusLook& look)
    {
        look_ = look;
        text_->setText(look.text);
        text_->setColor(color());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color(), 1.4));
        const QRectF mark(1, height() / 2.0 - 5.5, 11, 11);
        if (look_.symbol == QLatin1String("circle.dashed")) painter.setPen(QPen(color(), 1.2, Qt::DashLine));
        painter.drawEllipse(mark.adjusted(0.7, 0.7, -0.7, -0.7));
        painter.setPen(QPen(color(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = mark.center();
        if (look_.symbol == QLatin1String("checkmark.circle.fill"))
            painter.drawPolyline(QPolygonF({c + QPointF(-2.6, 0.2), c + QPointF(-0.6, 2.2), c + QPointF(2.8, -2.2)}));
        else if (look_.symbol == QLatin1String("xmark.circle.fill")) {
            painter.drawLine(c + QPointF(-2.2, -2.2), c + QPointF(2.2, 2.2));
            painter.drawLine(c + QPointF(-2.2, 2.2), c + QPointF(2.2, -2.2));
        } else if (look_.symbol == QLatin1String("minus.circle"))
            painter.drawLine(c + QPointF(-2.6, 0), c + QPointF(2.6, 0));
    }

private:
    QColor color() const { return look_.color.value_or(SettingsStyle::secondaryText()); }

    permissionspage::StatusLook look_;
    SettingsText* text_;
};

// One permission: its tile, title and reason, its status and, when it can be asked for, a button.
class PermissionRow final : public QWidget {
public:
    PermissionRow(PermissionsService& service, Kind kind, bool notched, bool divider)
        : service_(service)
        , kind_(kind)
        , divider_(divider)
        , status_(new StatusLabel(this))
        , button_(new SettingsButton({}, this))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(SettingsStyle::kRowInset, 11, SettingsStyle::kRowInset, 11);
        layout->setSpacing(12);
        layout->addWidget(new SettingsIconTile(PermissionsService::symbol(kind), permissionspage::tileColor(kind), 26),
                          0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title =
            new SettingsText(PermissionsService::title(kind), SettingsStyle::font(13), SettingsStyle::primaryText());
        title->setObjectName(QStringLiteral("rowTitle"));
        texts->addWidget(title);
        texts->addWidget(new SettingsText(permissionspage::reason(kind, service.isAvailable(kind), notched),
                                          SettingsStyle::font(11), SettingsStyle::secondaryText(),
                                          SettingsText::Lines::wrap));
        layout->addLayout(texts, 1);
        layout->addSpacing(0);
        layout->addWidget(status_, 0, Qt::AlignVCenter);
        layout->addWidget(button_, 0, Qt::AlignVCenter);
        connect(button_, &QPushButton::clicked, this, [this] { service_.request(kind_); });
        refresh();
    }

    void refresh()
    {
        const bool available = service_.isAvailable(kind_);
        const auto status = service_.status(kind_);
        status_->show(permissionspage::statusLook(kind_, status, available));
        const auto title = permissionspage::buttonTitle(status, available);
        button_->setTitle(title.value_or(QString()));
        button_->setVisible(title.has_value());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!divider_) return;
        // The hairline starts where the title starts.
        QPainter painter(this);
        painter.fillRect(QRectF(SettingsStyle::kRowInset + 26 + 12, height() - 1, width(), 1),
                         SettingsStyle::white(0.06));
    }

private:
    PermissionsService& service_;
    Kind kind_;
    bool divider_;
    StatusLabel* status_;
    SettingsButton* button_;
};

// The page owns its own permissions service and watches it while it is shown. Full Disk Access
// is not a permission of this desktop, so no relaunch is ever waited for.
class PermissionsPageBody final : public QWidget {
public:
    explicit PermissionsPageBody(AppModel& model)
        : service_(model.makePermissionsService())
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* body = new SettingsPageBody;
        layout->addWidget(body);

        const bool notched = model.usesNotchAttachedShape();
        const auto card = [this, body, notched](const QString& header, std::span<const Kind> kinds) {
            auto* c = new SettingsCard(header + permissionspage::summary(kinds, service_->statuses()));
            for (std::size_t i = 0; i < kinds.size(); ++i) {
                auto* row = new PermissionRow(*service_, kinds[i], notched, i + 1 < kinds.size());
                rows_.push_back(row);
                c->addRow(row);
            }
            body->addCard(c);
            return c;
        };
        SettingsCard* core = card(QStringLiteral("Needed for the basics · "), permissionspage::coreKinds());
        SettingsCard* optional = card(QStringLiteral("Optional features · "), permissionspage::optionalKinds());

        auto* footer =
            new SettingsText(QStringLiteral("Everything stays on this computer. Lumeva never uploads "
                                            "calendar events, messages, audio or screen content."),
                             SettingsStyle::font(11), SettingsStyle::secondaryText(), SettingsText::Lines::wrap);
        footer->setContentsMargins(4, 0, 4, 0);
        body->addCard(footer);

        connect(service_.get(), &PermissionsService::statusesChanged, this, [this, core, optional] {
            for (PermissionRow* row : rows_) row->refresh();
            core->caption()->setText(QStringLiteral("Needed for the basics · ") +
                                     permissionspage::summary(permissionspage::coreKinds(), service_->statuses()));
            optional->caption()->setText(
                QStringLiteral("Optional features · ") +
                permissionspage::summary(permissionspage::optionalKinds(), service_->statuses()));
        });
        service_->startWatching();
    }
    ~PermissionsPageBody() override { service_->stopWatching(); }

private:
    std::unique_ptr<PermissionsService> service_;
    std::vector<PermissionRow*> rows_;
};

}  // namespace

QWidget* buildPermissionsPage(SettingsContext& context) { return new PermissionsPageBody(context.model); }
