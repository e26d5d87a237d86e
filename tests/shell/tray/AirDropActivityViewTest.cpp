#include "shell/tray/AirDropActivityView.h"

#include "core/AppServices.h"
#include "shell/kit/CardButton.h"
#include "shell/kit/IslandTheme.h"
#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using island::IslandActivity;
using island::IslandPresentation;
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
    struct Row {
        AirDropPhase phase;
        int files;
        QString symbol;
        QColor colour;
        QString title, subtitle;
        bool spinner;
        QStringList buttons;  // prominent ones marked *
    };
    const Row rows[] = {
        {AirDropPhase::idle(), 0, waves, IslandTheme::accentBlue(), "AirDrop", "Ready", false, {"Done"}},
        {AirDropPhase::sending(),
         1,
         waves,
         IslandTheme::accentBlue(),
         "Sending with AirDrop",
         "Select a nearby person in the native AirDrop window",
         true,
         {}},
        {AirDropPhase::completed(),
         1,
         "checkmark",
         IslandTheme::systemGreen(),
         "AirDrop Complete",
         "Your file was sent",
         false,
         {"Show in File Manager", "Done*"}},
        {AirDropPhase::completed(),
         3,
         "checkmark",
         IslandTheme::systemGreen(),
         "AirDrop Complete",
         "3 files were sent",
         false,
         {"Show in File Manager", "Done*"}},
        {AirDropPhase::failed("AirDrop is unavailable on this computer."),
         1,
         "exclamationmark",
         IslandTheme::systemRed(),
         "AirDrop Failed",
         "AirDrop is unavailable on this computer.",
         false,
         {"Try Again*"}},
    };
    for (const Row& row : rows) {
        const AirDropPanelLook look = airDropPanelLook(row.phase, paths(row.files));
        const std::string name = row.title.toStdString() + " " + std::to_string(row.files);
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
    EXPECT_EQ(airDropFileName({QUrl::fromLocalFile("/home/ada/two\nlines.txt")}), "two lines.txt");
}

TEST(AirDropActivityView, TheButtonsRetryRevealAndClose)
{
    AppModelHarness h;
    QTemporaryDir dir;
    QFile report(dir.filePath("report.pdf"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    const QList<QUrl> files{QUrl::fromLocalFile(report.fileName())};
    AirDropService& service = h.model.services().airDrop();
    h.model.airDropTrayItem(files);
    ASSERT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::airdrop));

    AirDropActivityView view(h.model, service, h.scheduler);
    view.resize(390, 130);
    const auto button = [&](int i) { return view.buttons().value(i); };
    ASSERT_EQ(view.buttons().size(), 1);
    EXPECT_EQ(button(0)->text(), "Try Again");
    int phases = 0;
    QObject::connect(&service, &AirDropService::phaseChanged, [&] { ++phases; });
    button(0)->click();
    EXPECT_EQ(phases, 1) << "the same files are sent again";
    EXPECT_EQ(service.files(), files);
    EXPECT_EQ(view.look().title, "AirDrop Failed");

    service.sharingCompleted();
    ASSERT_EQ(view.buttons().size(), 2);
    button(0)->click();  // Show in File Manager
    ASSERT_EQ(h.desktop.revealed.size(), 1);
    EXPECT_EQ(h.desktop.revealed.first(), files);

    button(1)->click();  // Done
    EXPECT_TRUE(service.phase().isIdle());
    EXPECT_TRUE(service.files().isEmpty());
    EXPECT_TRUE(h.model.presentation().isCompact());
    EXPECT_EQ(view.look().subtitle, "Ready");
}
