#include "shell/tray/AirDropActivityView.h"

#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeNearbyDevices.h"
#include "shell/kit/CardButton.h"
#include "shell/kit/IslandTheme.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Action = AirDropPanelLook::Action;

namespace {

QList<QUrl> paths(int count)
{
    QList<QUrl> files;
    for (int i = 0; i < count; ++i) files.append(QUrl::fromLocalFile(QStringLiteral("/home/ada/file%1.pdf").arg(i)));
    return files;
}

QStringList titles(const AirDropPanelLook& look)
{
    QStringList list;
    for (const auto& button : look.buttons) list << button.title + (button.prominent ? "*" : "");
    return list;
}

}  // namespace

TEST(AirDropPanelLook, EachPhaseHasItsSymbolTextsAndActions)
{
    const QString waves = "dot.radiowaves.left.and.right";
    const NearbyDevice pixel{"pixel_7", "Pixel 7"};
    const AirDropSendState inReach{{}, pixel, true};
    struct Row {
        AirDropPhase phase;
        int files;
        AirDropSendState state;
        QString symbol;
        QColor colour;
        QString title, subtitle;
        bool spinner;
        QStringList buttons;  // prominent ones marked *
    };
    const Row rows[] = {
        {AirDropPhase::idle(), 0, {}, waves, IslandTheme::accentBlue(), "Send to device", "Ready", false, {"Done"}},
        {AirDropPhase::sending(),
         1,
         inReach,
         waves,
         IslandTheme::accentBlue(),
         "Sending to device",
         "Sending to Pixel 7",
         true,
         {}},
        // Several devices: a chooser, the long name cut short.
        {AirDropPhase::sending(),
         1,
         {{pixel, {"tab", "A tablet with a very long name"}}, std::nullopt, true},
         waves,
         IslandTheme::accentBlue(),
         "Send to device",
         "Choose a device",
         false,
         {"Pixel 7", "A tablet with a\u2026"}},
        {AirDropPhase::completed(),
         1,
         inReach,
         "checkmark",
         IslandTheme::systemGreen(),
         "Send Complete",
         "Your file was sent",
         false,
         {"Show in File Manager", "Done*"}},
        {AirDropPhase::completed(),
         3,
         inReach,
         "checkmark",
         IslandTheme::systemGreen(),
         "Send Complete",
         "3 files were sent",
         false,
         {"Show in File Manager", "Done*"}},
        {AirDropPhase::failed("The device refused the files."),
         1,
         inReach,
         "exclamationmark",
         IslandTheme::systemRed(),
         "Send Failed",
         "The device refused the files.",
         false,
         {"Try Again*"}},
        // No device left to retry with: no button that can only fail.
        {AirDropPhase::failed("Pixel 7 went out of reach."),
         1,
         {},
         "exclamationmark",
         IslandTheme::systemRed(),
         "Send Failed",
         "Pixel 7 went out of reach.",
         false,
         {"Done*"}},
    };
    for (const Row& row : rows) {
        const AirDropPanelLook look = airDropPanelLook(row.phase, paths(row.files), row.state);
        const std::string name = row.title.toStdString() + " " + row.subtitle.toStdString();
        EXPECT_EQ(look.symbol, row.symbol) << name;
        EXPECT_EQ(look.symbolColour, row.colour) << name;
        EXPECT_EQ(look.title, row.title) << name;
        EXPECT_EQ(look.subtitle, row.subtitle) << name;
        EXPECT_EQ(look.spinner, row.spinner) << name;
        EXPECT_EQ(titles(look), row.buttons) << name;
        EXPECT_EQ(look.waitingText.isEmpty(), !row.spinner) << name;
    }
}

TEST(AirDropPanelLook, TheFileLineNamesTheFirstFileAndCountsTheRest)
{
    EXPECT_EQ(airDropFileName({}), "No file selected");
    EXPECT_EQ(airDropMoreFilesCaption({}), "");
    EXPECT_EQ(airDropFileName(paths(1)), "file0.pdf");
    EXPECT_EQ(airDropMoreFilesCaption(paths(1)), "");
    EXPECT_EQ(airDropMoreFilesCaption(paths(3)), "+2 more");
    EXPECT_EQ(airDropFileName({QUrl::fromLocalFile("/home/ada/two\nlines.txt")}),
              QString::fromUtf16(u"two \u21B5 lines.txt"));
}

TEST(AirDropActivityView, TheButtonsChooseRetryRevealAndClose)
{
    VirtualScheduler scheduler;
    FakeNearbyDevices nearby;
    AirDropService service(&nearby);
    QTemporaryDir dir;
    QFile report(dir.filePath("report.pdf"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    const QList<QUrl> files{QUrl::fromLocalFile(report.fileName())};
    nearby.setDevices({{"pixel_7", "Pixel 7"}, {"tab_s9", "Tab S9"}});
    service.send(files);

    QList<QList<QUrl>> revealed;
    int closes = 0;
    AirDropActivityView view(
        service, scheduler,
        {.close = [&] { ++closes; }, .reveal = [&](const QList<QUrl>& shown) { revealed << shown; }});
    view.resize(390, 130);
    const auto button = [&](int i) { return view.buttons().value(i); };
    ASSERT_EQ(view.buttons().size(), 2);
    EXPECT_EQ(button(1)->text(), "Tab S9");
    button(1)->click();
    ASSERT_EQ(nearby.shares.size(), 1u);
    EXPECT_EQ(nearby.shares[0].id, "tab_s9");
    EXPECT_EQ(view.look().subtitle, "Sending to Tab S9");
    EXPECT_TRUE(view.buttons().isEmpty());

    nearby.finish(0, QStringLiteral("Declined"));
    ASSERT_EQ(view.buttons().size(), 1);
    EXPECT_EQ(button(0)->text(), "Try Again");
    button(0)->click();
    EXPECT_TRUE(service.isChoosing()) << "the same files go out again";
    EXPECT_EQ(service.files(), files);
    nearby.setDevices({{"pixel_7", "Pixel 7"}});
    ASSERT_EQ(view.buttons().size(), 1) << "the chooser follows the devices";
    button(0)->click();
    ASSERT_EQ(nearby.shares.size(), 2u);
    nearby.finish(1);

    ASSERT_EQ(view.buttons().size(), 2);
    button(0)->click();  // Show in File Manager
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed.first(), files);

    button(1)->click();  // Done
    EXPECT_TRUE(service.phase().isIdle());
    EXPECT_TRUE(service.files().isEmpty());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(view.look().subtitle, "Ready");
}
