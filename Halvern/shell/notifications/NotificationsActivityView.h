#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/kit/TextLines.h"
#include "notifications/IslandNotification.h"
#include "shell/kit/FrameTicker.h"
#include "shell/notifications/NotificationRules.h"
#include "notifications/QuickReplyEngine.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class NotificationInboxService;
class QLineEdit;

// ---- Sending -------------------------------------------------------------------------------

// The reply bar's text and outcome, and the sending of a reply. A reply goes through the
// notification's banner when it can; otherwise the messaging app is opened and the text stays
// in the field, since it reached nobody. The outcome shows for a while; each send replaces the
// last one's outcome and its clearing.
class ReplyComposer final : public QObject {
    Q_OBJECT
public:
    struct Route {
        // Types `text` into the notification's banner; whether it went through.
        std::function<bool(const QString& text, const IslandNotification& target)> viaBanner;
        // Opens the notification's app.
        std::function<QuickReplyEngine::AppLaunch(const IslandNotification& target)> openApp;
    };
    enum class Outcome { nothing, sent, opened, notSent };

    static constexpr double statusSeconds = 2.2;

    ReplyComposer(Route route, Scheduler& scheduler, QObject* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // "Sent", "Opened " and the app's name, or "Not sent" with the reason ("Not sent: WhatsApp
    // isn't installed", "… didn't open"), for a while after a send.
    const std::optional<QString>& status() const { return status_; }
    // The send button shows while the field holds anything, spaces too.
    bool showsSendButton() const { return !text_.isEmpty(); }

    // Sends the text, trimmed, to `target`. A blank text or no target does nothing.
    Outcome send(const std::optional<IslandNotification>& target);

signals:
    void textChanged(const QString& text);
    void statusChanged();
    // The reply went through: the field gives up the keyboard.
    void delivered();

private:
    void setStatus(std::optional<QString> status);

    Route route_;
    Scheduler& scheduler_;
    QString text_;
    std::optional<QString> status_;
    TaskHandle clearStatus_;
};

// ---- Views ---------------------------------------------------------------------------------

// The messages as rows, newest first, in a list that scrolls and fades out towards its bottom
// edge. Rows glide to their new places and fade in and out as the inbox changes. A click on a
// row picks it as the reply target; its context menu dismisses it.
class NotificationListView final : public QWidget {
    Q_OBJECT
public:
    // The rows start this far right of the list's edge: the selection mark, which sticks out
    // past a row's leading edge, shows whole.
    static constexpr double leadingRoom = 2;
    static constexpr double rowSpacing = 5;
    static constexpr double bottomMargin = 12;

    NotificationListView(Scheduler& scheduler, double animationSpeed, QWidget* parent = nullptr);

    // The rows to show, and the one marked as the reply target (none: no mark).
    void setNotifications(const QList<IslandNotification>& notifications, std::optional<QUuid> marked);
    // Where each shown row will be, in the list's coordinates, scrolled as it is now.
    QRectF rowFrame(const QUuid& id) const;
    QList<QUuid> rowIds() const;
    // The lines of a shown row's message as drawn, in the list's coordinates: only those that lie
    // whole within the list, so no line shows cut at its edges.
    QList<QRectF> messageLineFrames(const QUuid& id) const;
    std::optional<QUuid> marked() const { return marked_; }
    std::optional<QUuid> rowAt(QPointF point) const;

    double scrollOffset() const { return scroll_; }
    double maxScroll() const;
    void scrollBy(double pixels);
    double contentHeight() const;
    bool isAnimating() const { return ticker_.isTicking(); }

signals:
    void rowClicked(const QUuid& id);
    void dismissRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Row {
        IslandNotification notification;
        SpringAnimator top;
        SpringAnimator presence{0};
        bool leaving = false;
    };
    double rowWidth() const;
    QList<double> targetTops() const;
    void retarget(bool animate);
    bool step(double seconds);
    void scheduleAgeRefresh();
    void paintRow(QPainter& painter, const Row& row, double now) const;
    // Whether a line of text `height` tall at `top` (in a row's coordinates, the row drawn
    // `rowTop` down the list) lies whole within the list.
    bool showsWhole(double rowTop, double top, double height) const;

    Scheduler& scheduler_;
    double animationSpeed_;
    QList<Row> rows_;  // shown rows in order, leaving ones where they were
    std::optional<QUuid> marked_;
    std::optional<QUuid> pressed_;
    double scroll_ = 0;
    FrameTicker ticker_;
    TaskHandle ageRefresh_;
};

// The reply bar: the field capsule with its symbol, text field and send button, and beside it
// the outcome of the last send or the button that clears the inbox.
class ReplyBar final : public QWidget {
    Q_OBJECT
public:
    // The capsule and the clear button are this tall.
    static constexpr double controlHeight = 33;
    // The status's side is at least this wide, and grows for a longer status up to half the bar.
    static constexpr double statusWidth = 60;

    ReplyBar(ReplyComposer& composer, Scheduler& scheduler, double animationSpeed, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    void setPlaceholder(const QString& placeholder);
    // The capsule, the send button and the clear button, where they are drawn now.
    QRectF capsuleFrame() const;
    QRectF sendButtonFrame() const;
    QRectF clearButtonFrame() const;
    QRectF statusFrame() const;
    // How far the send button and the status have come in: 0 gone, 1 there.
    double sendPresence() const { return send_.value(); }
    double statusPresence() const { return statusShown_.value(); }
    bool isAnimating() const { return ticker_.isTicking(); }

signals:
    void clearRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow();
    void place();
    bool step(double seconds);
    double sideWidth() const;
    // The width the status side takes once in: the last status's text with room, within bounds.
    double statusSideWidth() const;

    ReplyComposer& composer_;
    double animationSpeed_;
    QLineEdit* field_;
    SpringAnimator send_;
    SpringAnimator statusShown_;
    QString lastStatus_;
    enum class Press { none, send, clear };
    Press press_ = Press::none;
    FrameTicker ticker_;
};

// What the messages card asks of the island around it.
struct NotificationActions {
    std::function<void()> close;  // the inbox was emptied from the card
    ReplyComposer::Route reply;   // how a reply is sent
};

// The expanded island's face for messages: the list of the inbox's messages over the reply bar,
// or "No new messages". Emptying the inbox from here (the clear button, dismissing the last row)
// closes the expanded island.
class NotificationsActivityView final : public QWidget {
    Q_OBJECT
public:
    NotificationsActivityView(NotificationInboxService& inbox, Scheduler& scheduler, double animationSpeed,
                              NotificationActions actions, QWidget* parent = nullptr);

    static constexpr double topInset = 2;
    static constexpr double bottomInset = 12;
    static constexpr double spacing = 8;

    std::optional<IslandNotification> target() const;
    QString placeholder() const;
    bool showsEmptyState() const;
    void select(const QUuid& id);
    void dismiss(const QUuid& id);
    void clearAll();
    void sendReply();

    NotificationListView* list() const { return list_; }
    ReplyBar* replyBar() const { return bar_; }
    ReplyComposer& composer() { return composer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();

    NotificationInboxService& inbox_;
    std::function<void()> close_;
    ReplyComposer composer_;
    std::optional<QUuid> selected_;
    NotificationListView* list_;
    ReplyBar* bar_;
};
