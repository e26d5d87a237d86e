#include "IslandRoom.h"

#include "calendar/CallSessionMonitor.h"
#include "notifications/NotificationInboxService.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/tray/CompactTrayViews.h"
#include "shell/tray/FileDropActivityView.h"
#include "shell/tray/FileDropRules.h"
#include "shell/tray/TrayActivityView.h"
#include "shell/tray/TrayCard.h"
#include "shell/tray/TrayCarousel.h"
#include "shell/tray/TrayCarouselRules.h"
#include "tray/AirDropService.h"
#include "tray/TrayStore.h"

#include "ScreenshotPixels.h"
#include "ScreenshotText.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace screenshots {

namespace {

// The colour the tray's sample starts with, and that a copied colour flashes in.
const QString kColourText = QStringLiteral("#F34B38");
const QColor kColour(0xF3, 0x4B, 0x38);

class TrayStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        makeFiles();
        return dropStates() + shelfStates() + flashStates();
    }

private:
    // Files to drag onto the island and send: a picture, a document and a note; and names not
    // to take at face value: a folder, a name an override turns round, and one that is no UTF-8
    // (which nothing can name, so it stays out).
    void makeFiles();
    QUrl sampleFile(const QString& name, const QByteArray& bytes) const;

    // Files dropped and sent to a phone.
    QList<State> dropStates() const;
    // The expanded tray, what it selects and copies, empty, and the odd names in it.
    QList<State> shelfStates() const;
    // What flashes beside the notch as it lands in the tray.
    QList<State> flashStates() const;

    // `files` dragged over the tray's side of the drop card.
    void drag(const QList<QUrl>& files) const;

    // The odd names on the drop card: the folder and the turned name summed, the one that is no
    // UTF-8 named as left out.
    QString dropNamesShow(const QImage& shot) const;
    // No visible part of the panel names a key as a Mac keyboard does, nor the tray's old key.
    QString noMacKeys() const;
    // The expanded tray on show, and its strip's cards that lie whole inside the island, clear of
    // the strip's faded ends.
    TrayActivityView* trayView() const { return island.panel().findChild<TrayActivityView*>(); }
    QList<TrayCard*> wholeCards() const;
    // The "All" pill, chosen, sits on its white capsule.
    QString allPillLit(const QImage& shot) const;
    // The tray: every whole card shows a picture of its own (not one flat colour), the first card
    // is the item `firstText` and holds its `firstColour`, and `texts` are among the names the
    // panel's parts give themselves.
    ContentCheck trayShows(QString firstText, QColor firstColour, QStringList texts) const;
    // The second card just copied: it says so in the accent.
    QString copiedCardShows(const QImage& shot) const;
    // The empty tray: its hint says how to fill it.
    QString emptyTrayShows(const QImage& shot) const;
    // The folder's card says it is one, the turned name shows its override.
    QString oddNamesShow(const QImage& shot) const;
    // A copied colour beside the notch: "Color" left of it, its swatch right of it.
    QString colourFlashShows(const QImage& shot) const;
    // A finished download beside the notch under its own name.
    QString downloadFlashShows(const QImage& shot) const;

    QList<QUrl> droppedFiles;
    QUrl folder;
    QUrl turned;
    QUrl unnamed;
    QList<QUrl> oddNames;
};

void TrayStates::makeFiles()
{
    droppedFiles = {sampleFile("Harbour at dusk.png", sampleCover()),
                    sampleFile("Quarterly Brief.pdf", QByteArray(248'000, 'x')),
                    sampleFile("Notes.txt", QByteArray(1'200, 'n'))};
    QDir(dir.path()).mkdir(QStringLiteral("Invoices 2026"));
    folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Invoices 2026")));
    turned = sampleFile(QStringLiteral("invoice\u202Efdp.exe"), QByteArray(52'000, 'x'));
    const QByteArray unnamedPath = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
    if (const int made = ::open(unnamedPath.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600); made >= 0)
        ::close(made);
    unnamed = QUrl::fromEncoded(QUrl::fromLocalFile(dir.path()).toEncoded() + "/caf%E9.txt");
    oddNames = {folder, turned, unnamed};
}

QUrl TrayStates::sampleFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
}

QList<State> TrayStates::dropStates() const
{
    const IslandPresentation card = IslandPresentation::expanded(IslandActivity::fileDrop);
    const QString summary = fileDropSummary(droppedFiles);
    return {
        {"file-drop", [this] { drag(droppedFiles); }, card,
         both(cardShowsColours({IslandTheme::accent()}, 40), namesShow({"Drop to…", summary}))},
        {"file-drop-names", [this] { drag(oddNames); }, card,
         [this](const QImage& shot) { return dropNamesShow(shot); }},
        // Without a Drive client the card offers no Copy Link; with one it does.
        {"file-drop-choose-no-drive", [this] { model.drops().completeDrop(droppedFiles, std::nullopt); }, card,
         both(cardShowsColours({IslandTheme::accentBlue()}, 400),
              namesShow({"Choose an action", summary, "Send to device", "Add to Tray"}))},
        {"file-drop-choose",
         [this] {
             settings.setCloudShareClientID(QStringLiteral("1234-sample.apps.googleusercontent.com"));
             settings.setCloudShareClientSecret(QStringLiteral("sample-secret"));
             model.drops().completeDrop(droppedFiles, std::nullopt);
         },
         card,
         both(cardShowsColours({IslandTheme::accentBlue()}, 400),
              namesShow({"Choose an action", summary, "Send to device", "Copy Link", "Add to Tray"}))},
        {"airdrop-failed",
         [this] {
             model.airDropTrayItem(droppedFiles.first(1));
             nearby.finish(nearby.shares.size() - 1, QStringLiteral("Pixel 7 declined the files."));
         },
         IslandPresentation::expanded(IslandActivity::airdrop),
         both(cardShowsColours({IslandTheme::systemRed()}, 40),
              namesShow({"Send Failed", "Pixel 7 declined the files.", "Try Again"}))},
        {"airdrop-complete",
         [this] {
             model.services().airDrop().preview(droppedFiles);
             model.services().airDrop().sharingCompleted();
         },
         IslandPresentation::expanded(IslandActivity::airdrop),
         both(cardShowsColours({IslandTheme::systemGreen()}, 40),
              namesShow({"Send Complete", "3 files were sent", "Show in File Manager", "Done"}))},
    };
}

QList<State> TrayStates::shelfStates() const
{
    const IslandPresentation tray = IslandPresentation::expanded(IslandActivity::shelf);
    return {
        {"tray",
         [this] {
             model.services().shelf().injectPreview();
             model.select(IslandActivity::shelf);
         },
         tray,
         both(trayShows(kColourText, kColour, {"All 7", "Colors 2", "Texts 2", "Search the tray", "Ctrl+Alt"}),
              [this](const QImage&) { return noMacKeys(); })},
        {"tray-selection",
         [this] {
             const QList<TrayItem> shown = trayView()->visibleItems();
             trayView()->setSelection({shown[0].id, shown[1].id});
         },
         tray, trayShows(kColourText, kColour, {"Copy 2", "2 selected"})},
        {"tray-flash",
         [this] {
             trayView()->clearSelection();
             trayView()->copy(trayView()->visibleItems().at(1));
         },
         tray,
         [this](const QImage& shot) { return copiedCardShows(shot); },
         {},
         kFlashSettleMilliseconds},
        {"tray-empty",
         [this] {
             model.services().shelf().endPreview();
             model.services().shelf().setItems({});
         },
         tray, [this](const QImage& shot) { return emptyTrayShows(shot); }},
        {"tray-names",
         [this] {
             model.services().shelf().addFiles(oddNames);
             model.select(IslandActivity::shelf);
         },
         tray, [this](const QImage& shot) { return oddNamesShow(shot); }},
    };
}

QList<State> TrayStates::flashStates() const
{
    return {
        {"tray-capture",
         [this] {
             // Calls, an imminent meeting and messages come before a flash beside the notch.
             model.services().callMonitor().setActive(std::nullopt);
             model.services().calendar().setEvents({});
             model.services().inbox().setNotifications({});
             model.incomingCalls().clear();
             model.closeExpanded();
             pointAway();
             TrayItem colour;
             colour.id = QUuid::createUuid();
             colour.kind = TrayItemKind::color;
             colour.text = kColourText;
             colour.capturedAt = scheduler.clock().wallNow();
             model.flashTrayCapture(colour);
         },
         IslandPresentation::compact(),
         [this](const QImage& shot) { return colourFlashShows(shot); },
         {},
         kFlashSettleMilliseconds},
        {"download-capture",
         [this] {
             TrayItem download;
             download.id = QUuid::createUuid();
             download.kind = TrayItemKind::file;
             download.filePath = QStringLiteral("/home/sam/Downloads/report.pdf");
             download.capturedAt = scheduler.clock().wallNow();
             model.flashTrayCapture(download);
         },
         IslandPresentation::compact(),
         [this](const QImage& shot) { return downloadFlashShows(shot); },
         {},
         kFlashSettleMilliseconds},
    };
}

void TrayStates::drag(const QList<QUrl>& files) const
{
    model.drops().beginDrag();
    model.drops().setDraggingPreviewURLs(files);
    model.drops().setActiveZone(FileDropController::Zone::tray);
}

QString TrayStates::dropNamesShow(const QImage& shot) const
{
    if (const QString wrong = cardShows(shot); !wrong.isEmpty()) return wrong;
    const FileDropActivityView* card = island.panel().findChild<FileDropActivityView*>();
    if (!card || card->summary() != fileDropSummary({folder, turned}, 52'000))
        return QStringLiteral("the summary says \"%1\"").arg(card ? card->summary() : QString());
    const QString said = QStringLiteral("caf\\xE9.txt can't be taken: its name is not valid UTF-8");
    if (card->note() != said) return QStringLiteral("the card says \"%1\"").arg(card->note());
    return QString();
}

QString TrayStates::noMacKeys() const
{
    for (QWidget* widget : island.panel().findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        for (const QString& text : {widget->accessibleName(), widget->accessibleDescription(), widget->toolTip()}) {
            for (const QString& mac :
                 {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("⌘"), QStringLiteral("Alt+Super hold")}) {
                if (text.contains(mac)) return QStringLiteral("\"%1\" names a key as \"%2\"").arg(text, mac);
            }
        }
    }
    return QString();
}

QList<TrayCard*> TrayStates::wholeCards() const
{
    QList<TrayCard*> whole;
    TrayActivityView* view = trayView();
    if (!view) return whole;
    const QRect frame = island.currentIslandFrame().toRect();
    const int fade = int(frame.width() * TrayCarouselRules::edgeFade);
    const QRect clear = frame.adjusted(fade, 0, -fade, 0);
    for (TrayCard* card : view->carousel()->cards()) {
        if (clear.contains(onScreen(card))) whole.append(card);
    }
    return whole;
}

QString TrayStates::allPillLit(const QImage& shot) const
{
    const QList<QAbstractButton*> pills = trayView() ? trayView()->pills() : QList<QAbstractButton*>();
    const int capsule =
        pills.isEmpty() ? 0 : countPixels(shot, onScreen(pills.first()), [](QRgb p) { return lightness(p) > 230; });
    return capsule < 100 ? QStringLiteral("the All pill shows %1 white pixels").arg(capsule) : QString();
}

ContentCheck TrayStates::trayShows(QString firstText, QColor firstColour, QStringList texts) const
{
    return [=, this](const QImage& shot) {
        TrayActivityView* view = trayView();
        if (!view) return QStringLiteral("no tray panel");
        const QList<TrayCard*> cards = wholeCards();
        if (cards.size() < 3) return QStringLiteral("only %1 whole cards on the strip").arg(cards.size());
        for (TrayCard* card : cards) {
            const QRect frame = onScreen(card);
            QSet<QRgb> colours;
            for (int y = frame.top(); y <= frame.bottom(); y += 2)
                for (int x = frame.left(); x <= frame.right(); x += 2) colours.insert(shot.pixel(x, y));
            if (colours.size() < 6)
                return QStringLiteral("the card at %1 is flat (%2 colours)").arg(describe(frame)).arg(colours.size());
        }
        TrayCard* first = cards.first();
        if (first->item().text.value_or(QString()) != firstText)
            return QStringLiteral("the first card is %1").arg(first->item().preview());
        const int held = countNear(shot, onScreen(first), firstColour, 30);
        if (held < 200) return QStringLiteral("the first card holds %1 pixels of %2").arg(held).arg(firstColour.name());
        if (const QString wrong = allPillLit(shot); !wrong.isEmpty()) return wrong;
        return namesShow(texts)(shot);
    };
}

QString TrayStates::copiedCardShows(const QImage& shot) const
{
    const QString wrong = trayShows(kColourText, kColour, {})(shot);
    if (!wrong.isEmpty()) return wrong;
    TrayCard* copied = trayView()->carousel()->card(trayView()->visibleItems().at(1).id);
    if (!copied) return QStringLiteral("the copied card is not on the strip");
    const int accent = countNear(shot, onScreen(copied), IslandTheme::accent(), 40);
    if (!copied->isCopied() || accent < 150)
        return QStringLiteral("the copied card shows %1 accent pixels").arg(accent);
    return QString();
}

QString TrayStates::emptyTrayShows(const QImage& shot) const
{
    const QString wrong = cardShows(shot);
    if (!wrong.isEmpty()) return wrong;
    const QString hint = QStringLiteral(
        "Copy anything — it lands here. Press Ctrl+Alt and let go, or hold Ctrl and swipe down over the "
        "notch.");
    if (!trayView() || trayView()->accessibleName() != hint) return QStringLiteral("no empty-tray hint");
    if (const QString wrong = noMacKeys(); !wrong.isEmpty()) return wrong;
    return allPillLit(shot);
}

QString TrayStates::oddNamesShow(const QImage& shot) const
{
    if (const QString wrong = cardShows(shot); !wrong.isEmpty()) return wrong;
    QStringList cards;
    for (TrayCard* card : trayView()->carousel()->cards())
        cards << card->accessibleName() + QStringLiteral(" (") + card->sizeText() + u')';
    const QString want = QStringList{QStringLiteral("Folder: Invoices 2026 (Folder)"),
                                     QStringLiteral("File: invoice\\u{202E}fdp.exe (52 KB)")}
                             .join(u'|');
    if (cards.join(u'|') != want) return QStringLiteral("the cards are %1").arg(cards.join(u'|'));
    return QString();
}

QString TrayStates::colourFlashShows(const QImage& shot) const
{
    CompactTrayIslandView* flash = shownBeside<CompactTrayIslandView>(island.panel());
    if (!flash) return QStringLiteral("no tray flash beside the notch");
    QStringList words;
    for (const IslandLabel* label : flash->flanks()->leftSide()->findChildren<IslandLabel*>()) words << label->text();
    if (!words.contains(QStringLiteral("Color"))) return QStringLiteral("the flash says %1").arg(words.join(' '));
    const QRect right = onScreen(flash->flanks()->rightSide());
    const int swatch = countNear(shot, right, kColour, 30);
    if (swatch < 150) return QStringLiteral("the swatch at %1 holds %2 pixels").arg(describe(right)).arg(swatch);
    return QString();
}

QString TrayStates::downloadFlashShows(const QImage& shot) const
{
    CompactTrayIslandView* flash = shownBeside<CompactTrayIslandView>(island.panel());
    if (!flash) return QStringLiteral("no tray flash beside the notch");
    const QRect left = onScreen(flash->flanks()->leftSide()) + QMargins(3, 4, 3, 4);
    if (!textShows(shot, left, QStringLiteral("report.pdf"), IslandLabel::font(11, QFont::DemiBold),
                   IslandTheme::white(0.85)))
        return QStringLiteral("the left side at %1 does not read \"report.pdf\"").arg(describe(left));
    return QString();
}

}  // namespace

std::unique_ptr<IslandRoom> trayStates(const IslandRig& rig) { return std::make_unique<TrayStates>(rig); }

}  // namespace screenshots
