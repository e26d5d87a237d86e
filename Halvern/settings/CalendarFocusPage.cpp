#include "settings/CalendarPageRules.h"
#include "settings/PageParts.h"
#include "settings/PermissionsPage.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"
#include "foundation/ToolTipText.h"

#include "calendar/CalendarService.h"
#include "core/AppModel.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kCalendarRowIndent = 14;

// One calendar: its colour dot in the leading inset, its title, its account on the first
// calendar of each account, and a switch that leaves it out of the island's events.
class CalendarRow final : public SettingsRow {
public:
    CalendarRow(const CalendarChoice& calendar, bool showsSource, bool divider, AppSettings& settings)
        : SettingsRow(calendar.title, std::nullopt, divider, trailing(calendar, showsSource, settings))
        , dot_(calendarDotColor(calendar.colorComponents).value_or(SettingsStyle::secondaryText()))
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        SettingsRow::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot_);
        // The dot sits in the row's own left inset, before the title.
        painter.drawEllipse(QRectF(4, height() / 2.0 - 4, 8, 8));
    }

private:
    static QWidget* trailing(const CalendarChoice& calendar, bool showsSource, AppSettings& settings)
    {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        if (showsSource) {
            layout->addWidget(
                new SettingsText(calendar.sourceTitle, SettingsStyle::font(11), SettingsStyle::white(0.35)));
        }
        const QString id = calendar.id;
        SettingsBinding<bool> shown{
            [&settings, id] { return !settings.excludedCalendarIDs().contains(id); },
            [&settings, id](const bool& on) {
                settings.setExcludedCalendarIDs(excludedCalendarsWith(settings.excludedCalendarIDs(), id, on));
            },
            [&settings](QObject* receiver, std::function<void()> changed) {
                QObject::connect(&settings, &AppSettings::excludedCalendarIDsChanged, receiver,
                                 [changed = std::move(changed)] { changed(); });
            },
        };
        layout->addWidget(new SettingsSwitch(std::move(shown)));
        return box;
    }

    QColor dot_;
};

// The "Calendars" card: one row per calendar of the service, rebuilt when the list changes.
class CalendarsCard final : public QWidget {
public:
    CalendarsCard(AppSettings& settings, CalendarService& calendar)
        : settings_(settings)
        , calendar_(calendar)
    {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        rebuild();
        connect(&calendar, &CalendarService::availableCalendarsChanged, this, [this] { rebuild(); });
        connect(&settings, &AppSettings::calendarEnabledChanged, this, [this] { follow(); });
    }

private:
    void rebuild()
    {
        delete card_;
        const QList<CalendarChoice> calendars = calendar_.availableCalendars();
        card_ = new SettingsCard(QStringLiteral("Calendars"));
        for (qsizetype i = 0; i < calendars.size(); ++i) {
            // Each row sits 14 further in, so its colour dot fits before the title.
            auto* inset = new QWidget;
            auto* insetLayout = new QHBoxLayout(inset);
            insetLayout->setContentsMargins(kCalendarRowIndent, 0, 0, 0);
            insetLayout->addWidget(
                new CalendarRow(calendars[i], showsSourceLabel(calendars, i), i < calendars.size() - 1, settings_));
            card_->addRow(inset);
        }
        layout_->addWidget(card_);
        follow();
    }
    void follow() { setVisible(settings_.calendarEnabled() && !calendar_.availableCalendars().isEmpty()); }

    AppSettings& settings_;
    CalendarService& calendar_;
    QVBoxLayout* layout_;
    QPointer<SettingsCard> card_;
};

// The calendar files and folders the user added, each with "Remove".
class CalendarSourcesList final : public QWidget {
public:
    explicit CalendarSourcesList(AppSettings& settings)
        : settings_(settings)
    {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        rebuild();
        connect(&settings, &AppSettings::calendarSourcePathsChanged, this, [this] { rebuild(); });
    }

private:
    void rebuild()
    {
        while (QLayoutItem* item = layout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const QStringList paths = settings_.calendarSourcePaths();
        for (const QString& path : paths) {
            auto* remove = new SettingsButton(QStringLiteral("Remove"));
            auto* row = new SettingsRow(calendarSourceLabel(path, QDir::homePath()), std::nullopt, true, remove);
            row->titleText()->setToolTip(literalToolTip(path));
            connect(remove, &QPushButton::clicked, this, [this, path] {
                settings_.setCalendarSourcePaths(calendarSourcesWithout(settings_.calendarSourcePaths(), path));
            });
            layout_->addWidget(row);
        }
        setVisible(!paths.isEmpty());
    }

    AppSettings& settings_;
    QVBoxLayout* layout_;
};

// "Add File…" and "Add Folder…": a file chooser whose choice joins the calendar sources.
QWidget* addSourceButtons(AppSettings& settings)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* file = new SettingsButton(QStringLiteral("Add File…"));
    auto* folder = new SettingsButton(QStringLiteral("Add Folder…"));
    layout->addWidget(file);
    layout->addWidget(folder);
    const auto add = [&settings](const QString& path) {
        if (!path.isEmpty()) settings.setCalendarSourcePaths(calendarSourcesWith(settings.calendarSourcePaths(), path));
    };
    QObject::connect(file, &QPushButton::clicked, box, [box, add] {
        add(QFileDialog::getOpenFileName(box->window(), QStringLiteral("Add Calendar File"), QDir::homePath(),
                                         QStringLiteral("Calendars (*.ics)")));
    });
    QObject::connect(folder, &QPushButton::clicked, box, [box, add] {
        add(QFileDialog::getExistingDirectory(box->window(), QStringLiteral("Add Calendar Folder"), QDir::homePath()));
    });
    return box;
}

QColor accessColor(CalendarAccessRow::Tone tone)
{
    switch (tone) {
    // As the Permissions page shows the same state, whatever the accent.
    case CalendarAccessRow::Tone::denied: return permissionspage::deniedColor();
    case CalendarAccessRow::Tone::granted: return permissionspage::grantedColor();
    case CalendarAccessRow::Tone::undecided: break;
    }
    return SettingsStyle::secondaryText();
}

}  // namespace

// The calendar's switch, files and calendars, the state of access, and the focus timer.
QWidget* buildCalendarFocusPage(SettingsContext& context)
{
    AppSettings& settings = context.settings;
    CalendarService& calendar = context.model.services().calendar();
    auto* page = new SettingsPageBody;

    page->addCard(new SettingsCard(
        QStringLiteral("Calendar"),
        {new ToggleRow(
             QStringLiteral("Calendar"),
             QStringLiteral("Your next event in the notch as it approaches, with a Join button for meetings."), true,
             LUMEVA_SETTING(settings, calendarEnabled, setCalendarEnabled)),
         new CalendarSourcesList(settings),
         new SettingsRow(QStringLiteral("Calendar files"),
                         QStringLiteral("iCalendar files, and folders whose .ics files are read, besides the "
                                        "desktop's own calendars."),
                         false, addSourceButtons(settings))}));

    page->addCard(new CalendarsCard(settings, calendar));

    // The state comes from a permissions service of the row's own, watched while the row lives.
    PermissionsService* permissions = context.model.makePermissionsService().release();
    const auto status = [permissions] { return permissions->status(PermissionsService::Kind::calendar); };
    const CalendarAccessRow access = calendarAccessRow(status());
    auto* accessRow = new ActionRow(access.symbol, accessColor(access.tone), access.title,
                                    QStringLiteral("Calendar data stays on this computer."), access.buttonTitle, false,
                                    [&calendar, permissions, status] {
                                        // The state may have moved on since the row was drawn.
                                        if (calendarAccessRow(status()).refreshes) {
                                            calendar.refresh();
                                        } else {
                                            permissions->request(PermissionsService::Kind::calendar);
                                        }
                                    });
    permissions->setParent(accessRow);
    QObject::connect(permissions, &PermissionsService::statusesChanged, accessRow, [accessRow, status] {
        const CalendarAccessRow row = calendarAccessRow(status());
        accessRow->setSymbol(row.symbol, accessColor(row.tone));
        accessRow->setTitle(row.title);
        accessRow->button()->setTitle(row.buttonTitle);
    });
    permissions->startWatching();
    page->addCard(new SettingsCard(QStringLiteral("Permission"), {accessRow}));

    page->addCard(
        new SettingsCard(QStringLiteral("Focus timer"),
                         {new ToggleRow(QStringLiteral("Focus Timer"),
                                        QStringLiteral("A countdown in the notch. Start one from the island's ⋯ menu."),
                                        false, LUMEVA_SETTING(settings, focusEnabled, setFocusEnabled))}));
    return page;
}
