#include "IslandRoom.h"

#include "notifications/CapturedBanner.h"
#include "notifications/NotificationInboxService.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/notifications/CompactNotificationIslandView.h"
#include "shell/notifications/NotificationsActivityView.h"

#include "ScreenshotPixels.h"
#include "ScreenshotText.h"

#include <QLineEdit>

#include <utility>

namespace screenshots {

namespace {

using Messages = QList<std::pair<QString, QString>>;

class MessageStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const IslandPresentation list = IslandPresentation::expanded(IslandActivity::notification);
        const QStringList senders{"Ada", "Alan Turing", "Grace Hopper"};
        const QString typed = QStringLiteral("On my way, five minutes");
        return {
            {"messages-one",
             [this] {
                 model.services().calendar().setEvents({});
                 model.closeExpanded();
                 pointAway();
                 receive({{"Ada", "hello"}});
             },
             IslandPresentation::compact(), compactMessagesShow(1)},
            {"messages-three", [this] { receive(threeMessages); }, IslandPresentation::compact(),
             compactMessagesShow(3)},
            {"messages-peek", [this] { peekAtMessages(); }, IslandPresentation::peek(IslandActivity::notification),
             [this](const QImage& shot) { return peekShows(shot); }},
            {"messages-list",
             [this] {
                 receive(threeMessages);
                 model.openNotificationsActivity();
             },
             list, listShows(senders, QStringLiteral("Reply to Ada\u2026"))},
            {"reply-typed", [=, this] { messagesView()->composer().setText(typed); }, list, replyShows(typed, {})},
            {"reply-status", [this] { messagesView()->sendReply(); }, list,
             replyShows(typed, "Not sent: WhatsApp isn't installed")},
            {"messages-empty",
             [this] {
                 model.services().inbox().setNotifications({});
                 model.select(IslandActivity::notification);
             },
             list, [this](const QImage& shot) { return emptyListShows(shot); }},
        };
    }

private:
    const Messages threeMessages{
        {"Grace Hopper", "Found the bug: a moth in relay 70, panel F. Taping it into the log book."},
        {"Alan Turing", "Can we move the review to Thursday?"},
        {"Ada", "hello"},
    };

    NotificationsActivityView* messagesView() const { return island.panel().findChild<NotificationsActivityView*>(); }
    // Messages arrive as the desktop's notifications would bring them, newest last.
    void receive(const Messages& messages) const
    {
        model.services().inbox().setNotifications({});
        for (const auto& [sender, text] : messages)
            model.pushBanner({"net.whatsapp.WhatsApp", "WhatsApp", sender, text});
    }
    // Three messages, the newest peeking.
    void peekAtMessages() const
    {
        receive(threeMessages);
        model.presentTransient({.kind = IslandActivity::notification,
                                .title = "Ada",
                                .subtitle = "hello",
                                .symbol = "bubble.left.fill",
                                .force = true,
                                .duration = 30});
    }

    // The compact island's messages: the sender's face in the source's green left of the notch,
    // the badge right of it, and the count from two on.
    ContentCheck compactMessagesShow(int messages) const;
    // The peek: the source's green, and the sender legible.
    QString peekShows(const QImage& shot) const;
    // The list: each sender legible on its row, the newest row's tinted mark, and the reply
    // field's placeholder naming the newest sender.
    ContentCheck listShows(QStringList senders, QString placeholder) const;
    // The reply bar holding `typed` with the send button in the accent, and the status
    // `status` in place of the clear button (none: the clear button).
    ContentCheck replyShows(QString typed, QString status) const;
    // The status beside the reply, on one line or wrapped over two where the reply needs the
    // room: every word reads.
    static bool statusReads(const QImage& shot, const QRect& side, const QString& status);
    // The empty list says so.
    QString emptyListShows(const QImage& shot) const;
};

ContentCheck MessageStates::compactMessagesShow(int messages) const
{
    return [=, this](const QImage& shot) {
        CompactNotificationIslandView* view = shownBeside<CompactNotificationIslandView>(island.panel());
        if (!view) return QStringLiteral("no messages beside the notch");
        const QRect left = onScreen(view->flanks()->leftSide());
        const QRect right = onScreen(view->flanks()->rightSide());
        const int face = countPixels(shot, left, isSourceGreen);
        const int badge = countPixels(shot, right, isSourceGreen);
        if (face < 150 || badge < 80)
            return QStringLiteral("the face at %1 holds %2 and the badge at %3 %4 green pixels")
                .arg(describe(left))
                .arg(face)
                .arg(describe(right))
                .arg(badge);
        const QFont countFont = IslandLabel::font(11, QFont::Bold);
        const QColor countColour = IslandTheme::white(0.85);
        if (messages >= 2 && !textShows(shot, right, QString::number(messages), countFont, countColour))
            return QStringLiteral("the right flank at %1 does not read %2").arg(describe(right)).arg(messages);
        if (messages < 2 &&
            (view->count()->isVisible() || right.width() > CompactNotificationIslandView::badgeSize + 1))
            return QStringLiteral("the right flank at %1 shows a count").arg(describe(right));
        return QString();
    };
}

QString MessageStates::peekShows(const QImage& shot) const
{
    const QRect frame = island.currentIslandFrame().toRect();
    if (countPixels(shot, frame, isSourceGreen) < 400)
        return QStringLiteral("the peek holds %1 green pixels").arg(countPixels(shot, frame, isSourceGreen));
    if (!textShows(shot, frame, "Ada", IslandLabel::font(13, QFont::Bold), IslandTheme::primary()))
        return QStringLiteral("the peek does not read \"Ada\"");
    return cardShows(shot);
}

ContentCheck MessageStates::listShows(QStringList senders, QString placeholder) const
{
    return [=, this](const QImage& shot) {
        NotificationsActivityView* view = messagesView();
        if (!view) return QStringLiteral("no message list");
        NotificationListView* list = view->list();
        const QList<QUuid> ids = list->rowIds();
        if (ids.size() != senders.size()) return QStringLiteral("%1 rows on the list").arg(ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QRect row = list->rowFrame(ids[i]).toRect().translated(list->mapToGlobal(QPoint(0, 0)));
            if (!textShows(shot, row, senders[i], NotificationListRules::senderFont(), IslandTheme::primary()))
                return QStringLiteral("the row at %1 does not read \"%2\"").arg(describe(row), senders[i]);
            if (countPixels(shot, row.adjusted(6, 0, -row.width() + 50, 0), isSourceGreen) < 150)
                return QStringLiteral("the row at %1 shows no face in the source's green").arg(describe(row));
        }
        const QRect first = list->rowFrame(ids.first()).toRect().translated(list->mapToGlobal(QPoint(0, 0)));
        const QRect mark(first.left() - 2, first.top() + 8, 4, first.height() - 16);
        if (countPixels(shot, mark, isSourceGreen) < mark.height())
            return QStringLiteral("no selection mark at %1").arg(describe(mark));
        QLineEdit* field = view->replyBar()->field();
        if (!placeholder.isEmpty() &&
            !textShows(shot, onScreen(field), placeholder, field->font(), IslandTheme::white(0.35)))
            return QStringLiteral("the reply field at %1 does not read \"%2\"")
                .arg(describe(onScreen(field)), placeholder);
        return QString();
    };
}

ContentCheck MessageStates::replyShows(QString typed, QString status) const
{
    return [=, this](const QImage& shot) {
        const QString wrong = listShows({"Ada", "Alan Turing", "Grace Hopper"}, {})(shot);
        if (!wrong.isEmpty()) return wrong;
        ReplyBar* bar = messagesView()->replyBar();
        const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
        if (!textShows(shot, onScreen(bar->field()), typed, bar->field()->font(), IslandTheme::primary()))
            return QStringLiteral("the field does not read \"%1\"").arg(typed);
        const QRect send = bar->sendButtonFrame().toRect().translated(origin);
        const int accent = countNear(shot, send, IslandTheme::accent(), 60);
        if (accent < 80)
            return QStringLiteral("the send button at %1 holds %2 accent pixels").arg(describe(send)).arg(accent);
        const QRect side = bar->statusFrame().toRect().translated(origin);
        if (status.isEmpty()) {
            if (countPixels(shot, side, [](QRgb p) { return lightness(p) > 120; }) < 15)
                return QStringLiteral("no clear button at %1").arg(describe(side));
        } else if (!statusReads(shot, side, status)) {
            return QStringLiteral("the status at %1 does not read \"%2\"").arg(describe(side), status);
        }
        return QString();
    };
}

bool MessageStates::statusReads(const QImage& shot, const QRect& side, const QString& status)
{
    const QFont font = IslandLabel::font(11, QFont::Medium);
    const QStringList words = status.split(u' ', Qt::SkipEmptyParts);
    return textShows(shot, side, status, font, IslandTheme::secondaryText()) ||
           std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
               return textShows(shot, side, word, font, IslandTheme::secondaryText());
           });
}

QString MessageStates::emptyListShows(const QImage& shot) const
{
    const QString wrong = cardShows(shot);
    if (!wrong.isEmpty()) return wrong;
    if (!textShows(shot, island.currentIslandFrame().toRect(), "No new messages",
                   IslandLabel::font(12, QFont::DemiBold), IslandTheme::white(0.5)))
        return QStringLiteral("the card does not read \"No new messages\"");
    return QString();
}

}  // namespace

std::unique_ptr<IslandRoom> messageStates(const IslandRig& rig) { return std::make_unique<MessageStates>(rig); }

}  // namespace screenshots
