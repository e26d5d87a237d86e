#include "x11/IslandOnX11.h"

#include "notifications/NotificationInboxService.h"
#include "shell/notifications/NotificationsActivityView.h"
#include "support/XTestKeyboard.h"

#include <QLineEdit>

using island::IslandActivity;
using island::IslandPresentation;

// The reply field takes the keyboard through the panel's rule: the panel may become the active
// window while the message list is open, and a click into the field makes it so.
TEST_F(IslandOnX11, AClickIntoTheReplyFieldLetsTheKeyboardTypeThere)
{
    IslandNotification message;
    message.id = QUuid::createUuid();
    message.bundleID = QStringLiteral("net.whatsapp.WhatsApp");
    message.appName = QStringLiteral("WhatsApp");
    message.sender = QStringLiteral("Ada");
    message.message = QStringLiteral("hello");
    message.receivedAtContinuous = h.scheduler.now();
    h.model.services().inbox().insert(message);
    h.model.openNotificationsActivity();
    pass(1.5);
    ASSERT_EQ(h.model.presentation(), IslandPresentation::expanded(IslandActivity::notification));
    auto* view = controller->panel().findChild<NotificationsActivityView*>();
    ASSERT_NE(view, nullptr);
    QLineEdit* field = view->replyBar()->field();

    ASSERT_TRUE(clickAt(field->mapToGlobal(field->rect().center())));
    ASSERT_TRUE(arrives([&] { return controller->panel().isActiveWindow(); }));
    XTestKeyboard keyboard(xServer()->displayName());
    ASSERT_TRUE(keyboard.isOpen());
    ASSERT_TRUE(keyboard.tap(0x0068));  // h
    ASSERT_TRUE(keyboard.tap(0x0069));  // i
    EXPECT_TRUE(arrives([&] { return field->text() == QStringLiteral("hi"); })) << field->text().toStdString();
    EXPECT_TRUE(view->replyBar()->sendButtonFrame().isValid());
    EXPECT_EQ(view->composer().text(), "hi");

    // Closing the list takes the permission away again.
    h.model.closeExpanded();
    pass(1);
    EXPECT_FALSE(controller->panel().allowsKeyFocus());
}
