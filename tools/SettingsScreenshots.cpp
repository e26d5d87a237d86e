// Photographs the settings window on each of its pages, its blocks and its search, and
// checks each picture.
//
//   settings_screenshots OUTPUT_PREFIX
//
// Run it on a private X display (tools/screenshots.sh does). It opens the window on a
// throw-away settings file, selects each page in turn and saves the window as
// OUTPUT_PREFIX-<page>.png, scrolling a long page and saving each further stretch as
// OUTPUT_PREFIX-<page>-2.png and so on. Checks, read from the pixels: the window is 720 × 800
// (less on a screen without the room); the page's title is legible in its header; every row
// of the page's cards shows its title legibly in one of the page's pictures; a page without
// rows is a mismatch.
//
// Then every block on one sheet ("blocks": row titles legible, an on switch lit in the
// accent, an off one not), the keyboard's focus mark on a switch and on a tile
// ("focus-switch", "focus-tile"), a row's help open below its info button ("help", at most
// 260 wide plus padding, reading its text), and the search: "microphone" must list
// Permissions, System HUD and Transcribe, legibly, and nothing else ("search-microphone"); a
// query no page matches must read "No results" ("search-none"). Last, a save that failed
// ("save-failed"): the line under the header says so, legibly, and names the file. Each state
// prints "ok" or "mismatch", and the program exits with 1 after any mismatch.

#include "calendar/CalendarService.h"
#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/IslandPlace.h"
#include "foundation/Scheduler.h"
#include "settings/ActionRow.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "settings/SettingsWindow.h"
#include "settings/SliderRow.h"
#include "shell/stage/IslandPanelController.h"
#include "platform/fakes/FakeAppBannerSwitches.h"

#include "ScreenshotPixels.h"
#include "ScreenshotReport.h"
#include "ScreenshotSandbox.h"
#include "ScreenshotText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kSettleMilliseconds = 400;

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window as the screen shows it.
QImage photograph(const SettingsWindow& window)
{
    QScreen* screen = window.screen();
    const QImage whole = screen->grabWindow(0).toImage();
    return whole.copy(QRect(window.mapToGlobal(QPoint(0, 0)), window.size())).convertToFormat(QImage::Format_RGB32);
}

// A text's frame in the window.
QRect inWindow(const QWidget& widget, const SettingsWindow& window)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

bool legible(const QImage& shot, const SettingsText& text, const SettingsWindow& window)
{
    const QRect area = inWindow(text, window).adjusted(-3, -3, 3, 3);
    return textShows(shot, area, text.shownText(), text.textFont(), text.color());
}

// The titles of every row of the page's cards.
std::vector<SettingsText*> rowTitles(QWidget& page)
{
    std::vector<SettingsText*> titles;
    for (SettingsRow* row : page.findChildren<SettingsRow*>()) titles.push_back(row->titleText());
    for (SliderRow* row : page.findChildren<SliderRow*>()) titles.push_back(row->titleText());
    for (ActionRow* row : page.findChildren<ActionRow*>()) titles.push_back(row->titleText());
    // A page's own kind of row names its title so.
    for (SettingsText* title : page.findChildren<SettingsText*>(QStringLiteral("rowTitle"))) titles.push_back(title);
    titles.erase(std::remove_if(titles.begin(), titles.end(),
                                [](SettingsText* t) { return !t->isVisible() || t->text().isEmpty(); }),
                 titles.end());
    return titles;
}

// A pixel this close to a colour, the differences of its channels summed, shows that colour.
constexpr int kNear = 30;

// Every block on one sheet as wide as a page's column, and the help of a row opened.
void blocks(const QString& prefix, ScreenshotReport& report)
{
    // Values of the sheet's own: the blocks take any binding.
    auto flags = std::make_shared<std::array<bool, 3>>(std::array<bool, 3>{true, false, true});
    auto level = std::make_shared<double>(0.4);
    auto choice = std::make_shared<QString>(QStringLiteral("smooth"));
    const auto flag = [flags](int i) {
        return SettingsBinding<bool>{[flags, i] { return (*flags)[std::size_t(i)]; },
                                     [flags, i](const bool& v) { (*flags)[std::size_t(i)] = v; },
                                     {}};
    };

    QWidget sheet;
    sheet.setWindowTitle(QStringLiteral("Blocks"));
    SettingsStyle::applyDarkPalette(sheet);
    sheet.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(22, 22, 22, 24);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(new SettingsIconTile(QStringLiteral("gearshape.fill"), tileColor(SettingsPage::general), 21));
    tiles->addWidget(new SettingsIconTile(QStringLiteral("mic.fill"), tileColor(SettingsPage::transcribe), 24));
    tiles->addWidget(new SettingsIconTile(QStringLiteral("google.drive"), QColor(Qt::white), 32));
    tiles->addWidget(new SettingsIconTile(QStringLiteral("lock.fill"), tileColor(SettingsPage::lockScreen), 40));
    tiles->addStretch(1);
    layout->addLayout(tiles);
    auto* disabled = new ToggleRow(QStringLiteral("Only while the island is on"), std::nullopt, false, flag(2));
    disabled->setEnabled(false);
    auto* help = new ToggleRow(QStringLiteral("Replace the desktop's volume & brightness HUD"),
                               QStringLiteral("Shows volume and brightness changes in the island instead of the "
                                              "desktop's own pop-up. 100% of the keys still work as before."),
                               true, flag(0));
    auto* body = new SettingsPageBody{
        new SettingsCard(
            QStringLiteral("Island"),
            {help, new ToggleRow(QStringLiteral("Show percentages"), std::nullopt, true, flag(1)), disabled}),
        new SettingsCard(
            std::nullopt,
            {new SliderRow(
                 QStringLiteral("Duration"),
                 SettingsBinding<double>{[level] { return *level; }, [level](const double& v) { *level = v; }, {}}, 0.2,
                 1.0, 0.1, [](double v) { return QStringLiteral("%1 s").arg(v, 0, 'f', 1); }, true),
             new TilePicker(
                 {{QStringLiteral("smooth"), QStringLiteral("Smooth"), QStringLiteral("water.waves"), Qt::white},
                  {QStringLiteral("fast"), QStringLiteral("Fast"), QStringLiteral("hare.fill"), Qt::white},
                  {QStringLiteral("instant"), QStringLiteral("Instant"), QStringLiteral("bolt.fill"), Qt::white}},
                 SettingsBinding<QString>{
                     [choice] { return *choice; }, [choice](const QString& v) { *choice = v; }, {}}),
             new ActionRow(QStringLiteral("mic.fill"), QColor(255, 158, 10), QStringLiteral("Microphone"),
                           QStringLiteral("Dictation needs the microphone. The desktop's sound settings decide which "
                                          "one is used, and a long explanation like this one wraps onto more lines."),
                           QStringLiteral("Open Settings"), false, [] {})}),
        new SettingsCard(QStringLiteral("Tray"),
                         {new SettingsRow(QStringLiteral("A long row title that runs on and on until it has to be "
                                                         "cut short at the edge"),
                                          std::nullopt, false, new SettingsButton(QStringLiteral("Open & Clear")))}),
    };
    layout->addWidget(body);
    layout->addStretch(1);
    sheet.setFixedSize(SettingsWindow::kWidth - SettingsSidebar::kWidth - 1, 720);
    sheet.move(40, 40);
    sheet.show();
    wait(kSettleMilliseconds);
    const auto shoot = [&sheet] {
        const QImage whole = sheet.screen()->grabWindow(0).toImage();
        return whole.copy(QRect(sheet.mapToGlobal(QPoint(0, 0)), sheet.size())).convertToFormat(QImage::Format_RGB32);
    };
    const auto frameOf = [&sheet](const QWidget& w) { return QRect(w.mapTo(&sheet, QPoint(0, 0)), w.size()); };
    const auto reads = [&](const QImage& shot, const SettingsText& text) {
        return textShows(shot, frameOf(text).adjusted(-3, -3, 3, 3), text.shownText(), text.textFont(), text.color());
    };
    const QImage shot = shoot();
    shot.save(QStringLiteral("%1-blocks.png").arg(prefix));
    report.state(QStringLiteral("blocks"), [&]() -> QString {
        for (SettingsRow* row : body->findChildren<SettingsRow*>())
            if (!reads(shot, *row->titleText()))
                return QStringLiteral("\"%1\" is not legible").arg(row->titleText()->text());
        const QColor accent = SettingsStyle::accent();
        const auto toggles = body->findChildren<ToggleRow*>();
        for (ToggleRow* row : toggles) {
            const int lit = countNear(shot, frameOf(*row->toggle()), accent, kNear);
            if (row->isOn() && row->isEnabled() && lit < 150) return QStringLiteral("an on switch is not lit");
            if (!row->isOn() && lit > 0) return QStringLiteral("an off switch shows the accent");
        }
        // Buttons in the settings' own dark style: a dark capsule (no light native bevel) that
        // reads its title.
        for (SettingsButton* button : body->findChildren<SettingsButton*>()) {
            const QRect frame = frameOf(*button);
            const int light = countPixels(shot, frame, [](QRgb p) { return qGray(p) > 150; });
            const int area = frame.width() * frame.height();
            if (light > area / 4) return QStringLiteral("the button \"%1\" is drawn light").arg(button->title());
            if (!textShows(shot, frame.adjusted(-2, -2, 2, 2), button->title(), button->font(),
                           SettingsStyle::primaryText()))
                return QStringLiteral("the button \"%1\" does not read its title").arg(button->title());
        }
        return QString();
    }());

    // The keyboard's mark on a switch, a tile and a button.
    sheet.activateWindow();
    wait(kSettleMilliseconds);
    const auto focusShot = [&](QWidget* control, const QString& name) {
        control->setFocus(Qt::TabFocusReason);
        wait(150);
        const QImage focused = shoot();
        focused.save(QStringLiteral("%1-%2.png").arg(prefix, name));
        report.state(name, [&]() -> QString {
            if (!control->hasFocus()) return QStringLiteral("the control did not take the focus");
            // The mark: accent pixels just outside the control's shape, where there were none.
            const QRect frame = frameOf(*control);
            const int before = countNear(shot, frame, SettingsStyle::accent(), kNear);
            const int after = countNear(focused, frame, SettingsStyle::accent(), kNear);
            if (after < before + 30)
                return QStringLiteral("no focus mark (%1 accent pixels, %2 before)").arg(after).arg(before);
            return QString();
        }());
    };
    focusShot(help->toggle(), QStringLiteral("focus-switch"));
    focusShot(body->findChild<TilePicker*>()->tiles()[1], QStringLiteral("focus-tile"));
    focusShot(body->findChild<SettingsButton*>(), QStringLiteral("focus-button"));

    help->setShowingHelp(true);
    wait(kSettleMilliseconds);
    const QImage open = sheet.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QFrame* popover = help->helpPopover();
    const QRect popoverFrame = popover ? QRect(popover->mapToGlobal(QPoint(0, 0)), popover->size()) : QRect();
    open.copy(QRect(sheet.mapToGlobal(QPoint(0, 0)), sheet.size()).united(popoverFrame))
        .save(QStringLiteral("%1-help.png").arg(prefix));
    report.state(QStringLiteral("help"), [&]() -> QString {
        if (!popover || !popover->isVisible()) return QStringLiteral("no popover");
        if (popover->width() > SettingsRow::kHelpWidth + 24)
            return QStringLiteral("the popover is %1 wide").arg(popover->width());
        const QRect info(help->infoButton()->mapToGlobal(QPoint(0, 0)), help->infoButton()->size());
        if (popoverFrame.top() < info.bottom()) return QStringLiteral("the popover does not open below the button");
        const SettingsText* text = popover->findChild<SettingsText*>();
        // Its first words, on its first line.
        const QRect firstLine(text->mapToGlobal(QPoint(0, 0)), QSize(text->width(), 20));
        if (!textShows(open, firstLine.adjusted(-3, -3, 3, 3), QStringLiteral("Shows volume"), text->textFont(),
                       text->color()))
            return QStringLiteral("the help does not read its text");
        return QString();
    }());
    help->setShowingHelp(false);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: settings_screenshots OUTPUT_PREFIX" << Qt::endl;
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);

    ScreenshotSandbox sandbox;
    // The desktop's per-app banner switches, as GNOME Shell keeps them: the Messages page offers
    // to turn its banners off for the mirrored apps.
    FakeAppBannerSwitches bannerSwitches;
    sandbox.platform.services.bannerSwitches = &bannerSwitches;
    RealScheduler scheduler;
    AppModel model(sandbox.settings, scheduler, sandbox.platform);
    // No island of its own places itself here: the model hears where it would hang, a simulated
    // notch (LUMEVA_SIMULATED_NOTCH) standing for one.
    model.setUsesNotchAttachedShape(IslandPanelController::simulatedNotchFromEnvironment().has_value());
    // The calendar page with calendars of two accounts and a calendar file the user added.
    model.services().calendar().setAuthorizationStatus(CalendarAuthorization::fullAccess);
    model.services().calendar().setAvailableCalendars(
        {{QStringLiteral("personal"),
          QStringLiteral("Personal"),
          QStringLiteral("On this computer"),
          {0.2, 0.5, 1.0, 1.0}},
         {QStringLiteral("birthdays"), QStringLiteral("Birthdays"), QStringLiteral("On this computer"), {}},
         {QStringLiteral("team"), QStringLiteral("Team rota"), QStringLiteral("Work"), {1.0, 0.6, 0.1, 1.0}}});
    sandbox.settings.setCalendarSourcePaths({QStringLiteral("/srv/calendars/team-rota.ics")});

    SettingsWindow window(model);
    window.move(40, 40);
    window.show();
    wait(kSettleMilliseconds);
    ScreenshotReport report;

    // The sidebar's sections: the features' one named for the notch or, floating, the island.
    report.state(QStringLiteral("sidebar"), [&]() -> QString {
        const QImage shot = photograph(window);
        const QStringList labels = window.sidebar()->sectionLabels();
        const QString features = IslandPlace::heading(model.usesNotchAttachedShape());
        if (labels != QStringList{features, QStringLiteral("Lumeva")})
            return QStringLiteral("the sections are %1").arg(labels.join(QStringLiteral(", ")));
        for (const SettingsText* label : window.sidebar()->findChildren<SettingsText*>()) {
            if (labels.contains(label->text()) && !legible(shot, *label, window))
                return QStringLiteral("\"%1\" is not legible").arg(label->text());
        }
        return QString();
    }());

    for (const SettingsPage page : allSettingsPages()) {
        window.select(page);
        wait(kSettleMilliseconds);
        const QString name = rawValue(page);
        report.state(name, [&]() -> QString {
            // 720 × 800, or as tall as a smaller screen allows.
            const int room = window.screen()->availableGeometry().height();
            if (window.size() != QSize(SettingsWindow::kWidth, std::min(SettingsWindow::kHeight, room)))
                return QStringLiteral("the window is %1 × %2").arg(window.width()).arg(window.height());
            // The page top to bottom, a viewport at a time, with a little overlap.
            QScrollBar* bar = window.scrollArea()->verticalScrollBar();
            const QRect viewport = inWindow(*window.scrollArea()->viewport(), window);
            const int stride = std::max(100, viewport.height() - 80);
            std::vector<std::pair<int, QImage>> shots;
            for (int offset = 0;; offset += stride) {
                bar->setValue(std::min(offset, bar->maximum()));
                wait(150);
                shots.emplace_back(bar->value(), photograph(window));
                const QString file = shots.size() == 1
                                         ? QStringLiteral("%1-%2.png").arg(prefix, name)
                                         : QStringLiteral("%1-%2-%3.png").arg(prefix, name).arg(shots.size());
                shots.back().second.save(file);
                if (bar->value() >= bar->maximum()) break;
            }
            bar->setValue(0);
            wait(50);
            if (!legible(shots.front().second, *window.headerTitle(), window))
                return QStringLiteral("the header does not read \"%1\"").arg(title(page));
            QWidget* view = window.pageView();
            if (!view) return QStringLiteral("the page has no content");
            const std::vector<SettingsText*> titles = rowTitles(*view);
            if (titles.empty()) return QStringLiteral("the page shows no rows");
            for (const SettingsText* text : titles) {
                const QRect atTop = inWindow(*text, window);
                bool shown = false;
                for (const auto& [offset, shot] : shots) {
                    const QRect frame = atTop.translated(0, -offset);
                    if (!viewport.contains(frame)) continue;
                    if (textShows(shot, frame.adjusted(-3, -3, 3, 3), text->shownText(), text->textFont(),
                                  text->color())) {
                        shown = true;
                        break;
                    }
                }
                if (!shown) return QStringLiteral("the row \"%1\" is not legible").arg(text->text());
            }
            return QString();
        }());
    }

    // The search: a query some pages match, and one none does.
    const auto search = [&](const QString& name, const QString& query, const QStringList& expected) {
        window.sidebar()->setQuery(query);
        wait(kSettleMilliseconds);
        const QImage shot = photograph(window);
        shot.save(QStringLiteral("%1-%2.png").arg(prefix, name));
        report.state(name, [&]() -> QString {
            const auto& rows = window.sidebar()->rows();
            if (expected.isEmpty()) {
                if (!rows.empty()) return QStringLiteral("%1 rows listed").arg(rows.size());
                const SettingsText* none = window.sidebar()->noResultsText();
                if (!none || !legible(shot, *none, window)) return QStringLiteral("it does not read \"No results\"");
                return QString();
            }
            if (int(rows.size()) != expected.size()) return QStringLiteral("%1 rows listed").arg(rows.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const QRect frame = inWindow(*rows[std::size_t(i)], window);
                // The title follows the tile: 7 + 21 + 8 points in.
                const QRect titleArea = frame.adjusted(30, -2, 2, 2);
                const bool selected = rows[std::size_t(i)]->isSelected();
                if (title(rows[std::size_t(i)]->page()) != expected[i] ||
                    !textShows(shot, titleArea, expected[i],
                               SettingsStyle::font(13, selected ? QFont::DemiBold : QFont::Normal),
                               SettingsStyle::white(selected ? 1.0 : 0.92)))
                    return QStringLiteral("row %1 does not read \"%2\"").arg(i + 1).arg(expected[i]);
            }
            return QString();
        }());
    };
    window.select(SettingsPage::general);
    blocks(prefix, report);
    search(QStringLiteral("search-microphone"), QStringLiteral("microphone"),
           {QStringLiteral("Permissions"), QStringLiteral("System HUD"), QStringLiteral("Transcribe")});
    search(QStringLiteral("search-none"), QStringLiteral("sunflower"), {});
    window.sidebar()->setQuery(QString());

    // A save that failed: a folder stands where the settings file goes.
    SettingsStore& store = sandbox.settings.defaults();
    QFile::remove(store.fileName());
    QDir().mkpath(store.fileName());
    sandbox.settings.setHoverHaptic(!sandbox.settings.hoverHaptic());
    store.sync();
    window.select(SettingsPage::general);
    wait(kSettleMilliseconds);
    const QImage failed = photograph(window);
    failed.save(QStringLiteral("%1-save-failed.png").arg(prefix));
    report.state(QStringLiteral("save-failed"), [&]() -> QString {
        const SettingsText* line = window.saveError();
        if (!line->isVisible() || !line->text().contains(store.fileName())) return QStringLiteral("no line says so");
        // Its first words, on its first line.
        const QRect firstLine = inWindow(*line, window);
        if (!textShows(failed, QRect(firstLine.topLeft(), QSize(firstLine.width(), 20)).adjusted(-3, -3, 3, 3),
                       QStringLiteral("Your settings couldn't be saved"), line->textFont(), line->color()))
            return QStringLiteral("the line is not legible");
        return QString();
    }());
    QDir().rmdir(store.fileName());
    store.sync();
    return report.exitCode();
}
