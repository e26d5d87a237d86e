#include "shell/tray/UploadActivityView.h"

#include "foundation/VirtualScheduler.h"
#include "shell/kit/CardButton.h"
#include "shell/tray/UploadRules.h"
#include "shell/tray/QRCodeImage.h"
#include "support/FakeClipboard.h"

#include <gtest/gtest.h>

using Phase = CloudShareService::Phase;

namespace {

QStringList titles(const UploadPanelLook& look)
{
    QStringList list;
    for (const auto& button : look.buttons) list << button.title + (button.prominent ? "*" : "");
    return list;
}

CardButton* button(UploadActivityView& view, const QString& title)
{
    for (CardButton* each : view.buttons()) {
        if (each->accessibleName() == title) return each;
    }
    return nullptr;
}

}  // namespace

TEST(UploadPanelLook, EachPhaseHasItsTextsAndButtons)
{
    using Mark = UploadPanelLook::Mark;
    const struct {
        const char* name;
        Phase phase;
        bool connected, configured;
        std::optional<QString> progress;
        Mark mark;
        QString title, subtitle;
        bool spinner;
        QStringList buttons;  // prominent ones marked *
    } rows[] = {
        {"uploading",
         Phase::uploading("report.pdf", 0.4),
         true,
         true,
         "12.0 MB of 48.0 MB · to your Drive",
         Mark::drive,
         "Uploading report.pdf",
         "12.0 MB of 48.0 MB · to your Drive",
         false,
         {}},
        {"uploading, nothing counted",
         Phase::uploading("3 files", 0),
         true,
         true,
         std::nullopt,
         Mark::drive,
         "Uploading 3 files",
         "To your Drive · anyone with the link can view",
         false,
         {}},
        {"completed",
         Phase::completed("https://x/y"),
         true,
         true,
         std::nullopt,
         Mark::completed,
         "Link Copied",
         "On your clipboard — paste it anywhere",
         false,
         {"Done*"}},
        {"failed",
         Phase::failed("Drive refused the upload session."),
         true,
         true,
         std::nullopt,
         Mark::failed,
         "Share Failed",
         "Drive refused the upload session.",
         false,
         {"Try Again*", "Done"}},
        {"connecting",
         Phase::connecting(),
         false,
         true,
         std::nullopt,
         Mark::drive,
         "Connecting Google Drive",
         "Finish the sign-in in your browser",
         true,
         {"Cancel"}},
        {"idle, no client",
         Phase::idle(),
         false,
         false,
         std::nullopt,
         Mark::drive,
         "Share Link",
         "This build has no Google Drive client",
         false,
         {"Done"}},
        {"idle, not connected",
         Phase::idle(),
         false,
         true,
         std::nullopt,
         Mark::drive,
         "Share Link",
         "Connect your Google Drive to share links",
         false,
         {"Connect Google Drive*", "Done"}},
        {"idle, connected",
         Phase::idle(),
         true,
         true,
         std::nullopt,
         Mark::drive,
         "Share Link",
         "Ready",
         false,
         {"Done"}},
    };
    for (const auto& row : rows) {
        const UploadPanelLook look = uploadPanelLook(row.phase, row.connected, row.configured, row.progress);
        EXPECT_EQ(look.mark, row.mark) << row.name;
        EXPECT_EQ(look.title, row.title) << row.name;
        EXPECT_EQ(look.subtitle, row.subtitle) << row.name;
        EXPECT_EQ(look.spinner, row.spinner) << row.name;
        EXPECT_EQ(titles(look), row.buttons) << row.name;
    }
    EXPECT_EQ(uploadPercentText(0.426), "43%");
    EXPECT_EQ(uploadPercentText(1.2), "100%");
}

TEST(UploadActivityView, FollowsTheServiceAndItsButtonsAct)
{
    VirtualScheduler scheduler;
    FakeClipboard clipboard;
    CloudShareService::Environment environment;
    environment.clipboard = &clipboard;
    CloudShareService service(scheduler, environment);
    int closes = 0;
    UploadActivityView view(service, scheduler, {.close = [&] { ++closes; }});
    view.resize(442, 180);
    view.show();

    // No client: nothing to open, no settings page has one to give.
    EXPECT_EQ(button(view, "Open Settings…"), nullptr);
    ASSERT_NE(button(view, "Done"), nullptr);

    // Connecting spins; the spinner stops with the phase.
    service.setPhase(Phase::connecting());
    EXPECT_TRUE(view.isSpinning());
    button(view, "Cancel")->click();
    EXPECT_EQ(service.phase(), Phase::idle());
    EXPECT_FALSE(view.isSpinning());

    // The finished link: QR code of the exact link, the copy button copies it whole.
    const QString link = "https://drive.google.com/file/d/abc/view?usp=drivesdk";
    service.setPhase(Phase::completed(link));
    EXPECT_TRUE(view.qrCode()->isVisible());
    ASSERT_TRUE(view.copyButton()->isVisible());
    EXPECT_EQ(view.copyButton()->toolTip(), "Copy again");
    clipboard.copyText("something else");
    view.copyButton()->click();
    EXPECT_EQ(clipboard.formats(), QStringList{"text/plain"});
    EXPECT_EQ(clipboard.data("text/plain"), link.toUtf8());

    // "Try Again" with nothing shared before does nothing; "Done" resets and closes.
    service.setPhase(Phase::failed("Nope."));
    EXPECT_FALSE(view.qrCode()->isVisible());
    button(view, "Try Again")->click();
    EXPECT_EQ(service.phase(), Phase::failed("Nope."));
    button(view, "Done")->click();
    EXPECT_EQ(service.phase(), Phase::idle());
    EXPECT_EQ(closes, 1);
}
