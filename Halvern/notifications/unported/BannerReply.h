#pragma once

#include "calendar/unported/AccessibleElement.h"
#include "notifications/IslandNotification.h"

#include <QString>

#include <functional>

// A reply typed into the notification's banner where the banners can be driven, as the other
// desktop system's can: the one banner window whose title is the sender, its Reply action, the
// reply field that opens, confirmed. The quick reply engine takes it as its way through the
// banners; this desktop's notification server draws none that another program could drive.
class BannerReply final {
public:
    // The notification banners as an accessibility tree.
    struct Banners {
        // The banner server's application element while it runs and may be driven; none
        // otherwise. Not given: banners cannot be reached.
        std::function<AccessibleElement::Ptr()> server;
        // Run after Reply was pressed: the reply field needs a moment to appear.
        std::function<void()> awaitReplyField;
    };

    explicit BannerReply(Banners banners);

    // Whether `text` was typed into the banner of `notification` and confirmed. Only a banner
    // window showing the sender as a whole text (ignoring case) qualifies, and only when exactly
    // one does: a reply never goes to a conversation that merely contains the name.
    bool operator()(const QString& text, const IslandNotification& notification) const;

private:
    Banners banners_;
};
