#include "settings/LockScreenPage.h"

namespace lockscreen {

QString locationTitle(const QString& pinnedCity)
{
    return pinnedCity.isEmpty() ? QStringLiteral("My location") : pinnedCity;
}

QString locationHelp(bool pinned, bool locationUnavailable)
{
    if (pinned) return QStringLiteral("Weather is pinned to this city, no location access needed.");
    if (locationUnavailable)
        return QStringLiteral(
            "This computer's location is unavailable: the desktop has no location service, or it "
            "refused. Pick a city below to pin the weather to it.");
    return QStringLiteral("Weather follows this computer. Pick a city below to pin it instead.");
}

QString lookupFailedText()
{
    return QStringLiteral("Couldn't find that city right now. Check your connection and try again.");
}

}  // namespace lockscreen

// ---- The page ---------------------------------------------------------------------------

#include "core/AppModel.h"
#include "core/AppServices.h"
#include "foundation/AppSettings.h"
#include "media/Geocoder.h"
#include "media/WeatherService.h"
#include "platform/PositionSource.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"
#include "settings/WeatherCityPin.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The city list, its lookups and the pin: made once per model, beside it rather than in the
// page, so a lookup under way outlives the page.
class CityPicking final : public QObject {
public:
    static CityPicking& of(AppModel& model)
    {
        static const QString name = QStringLiteral("lumeva-city-picking");
        if (auto* existing = model.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            return *static_cast<CityPicking*>(existing);
        auto* made = new CityPicking(model);
        made->setObjectName(name);
        return *made;
    }

    CityDirectory directory{CityDirectory::resourcePath()};
    Geocoder geocoder;
    WeatherCityPin pin;

private:
    explicit CityPicking(AppModel& model)
        : QObject(&model)
        , geocoder(model.settings())
        , pin(model.settings(), geocoder, [&model] { model.services().weather().refreshNow(); })
    {
    }
};

// The search field's rounded fill, inset so that its focus ring fits inside the widget whole
// (cut by the widget's edges, only its corners would show).
class SearchField final : public QWidget {
public:
    using QWidget::QWidget;

    static constexpr int ringRoom = int(SettingsStyle::kFocusReach + 0.99);

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF fill = QRectF(rect()).adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
        QPainterPath shape;
        shape.addRoundedRect(fill, 8, 8);
        painter.fillPath(shape, SettingsStyle::white(0.09));
        if (hasFocus() || isAncestorOf(focusWidget())) SettingsStyle::paintFocusRing(painter, fill, 8);
    }
};

// The search under the location row: a field, the failure line and up to six cities.
class CitySearch final : public QWidget {
public:
    explicit CitySearch(CityPicking& picking)
        : picking_(picking)
        , field_(new QLineEdit)
        , clear_(new SettingsButton(QStringLiteral("Clear")))
        , busy_(
              new SettingsText(QStringLiteral("Looking up…"), SettingsStyle::font(11), SettingsStyle::secondaryText()))
        , failed_(new SettingsText(lockscreen::lookupFailedText(), SettingsStyle::font(11), SettingsStyle::errorText(),
                                   SettingsText::Lines::wrap))
        , results_(new QVBoxLayout)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(SettingsStyle::kRowInset - SearchField::ringRoom, 8 - SearchField::ringRoom,
                                   SettingsStyle::kRowInset - SearchField::ringRoom, 12);
        layout->setSpacing(8);

        auto* box = new SearchField;
        box->setFixedHeight(30 + 2 * SearchField::ringRoom);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10 + SearchField::ringRoom, 0, 6 + SearchField::ringRoom, 0);
        row->setSpacing(7);
        field_->setFrame(false);
        field_->setPlaceholderText(QStringLiteral("Search for a city…"));
        field_->setFont(SettingsStyle::font(12));
        // Its own colours, on the box's fill: a style sheet here would take the field back to
        // the light palette, with its placeholder near-black on the dark box.
        QPalette palette = field_->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, SettingsStyle::rowTitle());
        palette.setColor(QPalette::PlaceholderText, SettingsStyle::secondaryText());
        field_->setPalette(palette);
        row->addWidget(field_, 1);
        row->addWidget(busy_);
        row->addWidget(clear_);
        layout->addWidget(box);
        layout->addWidget(failed_);
        results_->setSpacing(0);
        layout->addLayout(results_);

        connect(field_, &QLineEdit::textChanged, this, [this] { search(); });
        connect(field_, &QLineEdit::textChanged, box, qOverload<>(&QWidget::update));
        connect(clear_, &QPushButton::clicked, this, [this] { field_->clear(); });
        showState();
    }

    QLineEdit* field() const { return field_; }

private:
    void search()
    {
        failed = false;
        cities_ = picking_.directory.search(field_->text(), 6);
        showState();
    }

    void select(const CityDirectory::City& city)
    {
        geocoding_ = true;
        failed = false;
        showState();
        picking_.pin.pin(city, this, [this](WeatherCityPin::Outcome outcome) {
            geocoding_ = false;
            if (outcome == WeatherCityPin::Outcome::pinned) {
                const QSignalBlocker quiet(field_);
                field_->clear();
                cities_.clear();
            }
            failed = outcome == WeatherCityPin::Outcome::notFound;
            showState();
        });
    }

    void showState()
    {
        busy_->setVisible(geocoding_);
        clear_->setVisible(!geocoding_ && !field_->text().isEmpty());
        failed_->setVisible(failed);
        while (QLayoutItem* item = results_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const CityDirectory::City& city : cities_) {
            auto* button = new SettingsButton(city.display());
            button->setFlat(true);
            button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 0px;"));
            button->setEnabled(!geocoding_);
            connect(button, &QPushButton::clicked, this, [this, city] { select(city); });
            results_->addWidget(button);
        }
    }

    CityPicking& picking_;
    QLineEdit* field_;
    SettingsButton* clear_;
    SettingsText* busy_;
    SettingsText* failed_;
    QVBoxLayout* results_;
    QList<CityDirectory::City> cities_;
    bool geocoding_ = false;
    bool failed = false;
};

}  // namespace

QWidget* buildLockScreenPage(SettingsContext& context)
{
    AppSettings& s = context.settings;
    AppModel& model = context.model;
    CityPicking& picking = CityPicking::of(model);

    auto* weather =
        new ToggleRow(QStringLiteral("Weather"),
                      QStringLiteral("Show the local temperature on the lock chip. Uses your approximate "
                                     "location; asks once."),
                      false,
                      bindSetting(s, &AppSettings::lockScreenWeatherEnabled, &AppSettings::setLockScreenWeatherEnabled,
                                  &AppSettings::lockScreenWeatherEnabledChanged));
    weather->setEnabled(s.lockScreenEnabled());
    QObject::connect(&s, &AppSettings::lockScreenEnabledChanged, weather,
                     [weather](bool on) { weather->setEnabled(on); });

    auto* useMine = new SettingsButton(QStringLiteral("Use My Location"));
    QObject::connect(useMine, &QPushButton::clicked, useMine, [&picking] { picking.pin.followThisComputer(); });
    auto* location = new SettingsRow({}, {}, true, useMine);
    PositionSource& position = model.services().positionSource();
    const auto showLocation = [location, useMine, &s, &position] {
        const bool pinned = !s.weatherCityName().isEmpty();
        location->setTitle(lockscreen::locationTitle(s.weatherCityName()));
        location->setHelp(lockscreen::locationHelp(pinned, position.isUnavailable()));
        useMine->setVisible(pinned);
    };
    showLocation();
    QObject::connect(&s, &AppSettings::weatherCityNameChanged, location, showLocation);

    return new SettingsPageBody({
        new SettingsCard(
            std::nullopt,
            {new ToggleRow(QStringLiteral("Lock Screen"),
                           QStringLiteral("Keep the island present while your computer rests: lock chip "
                                          "in the notch, music card while playing."),
                           true,
                           bindSetting(s, &AppSettings::lockScreenEnabled, &AppSettings::setLockScreenEnabled,
                                       &AppSettings::lockScreenEnabledChanged)),
             weather}),
        new SettingsCard(QStringLiteral("Weather location"), {location, new CitySearch(picking)}),
    });
}
