#include "notifications/unported/BannerReply.h"

#include "notifications/unported/BannerTree.h"

#include <vector>

namespace {

using Element = BannerTree::Element;

// Every search starts at a banner window and goes this deep.
constexpr int kMaxDepth = 6;

bool mentionsReply(const std::optional<QString>& text)
{
    return text && text->contains(QLatin1String("reply"), Qt::CaseInsensitive);
}

// Whether one of the window's static texts is the sender, as a whole.
bool showsSender(const Element& window, const QString& sender)
{
    if (sender.isEmpty()) return false;
    bool found = false;
    BannerTree::walk(window, 0, kMaxDepth, [&](const Element& element) {
        if (found) return false;
        if (element->readRole() == QLatin1String("AXStaticText")) {
            const std::optional<QString> value = element->readValue();
            found = value && value->trimmed().compare(sender, Qt::CaseInsensitive) == 0;
        }
        return !found;
    });
    return found;
}

// Presses the window's Reply: a named action that mentions it, else a button titled or described so.
bool pressReply(const Element& window)
{
    for (const AccessibleElement::Action& action : window->readActions()) {
        if (mentionsReply(action.name) && window->perform(action.name)) return true;
    }
    bool pressed = false;
    bool done = false;
    BannerTree::walk(window, 0, kMaxDepth, [&](const Element& element) {
        if (done) return false;
        if (element->readRole() != QLatin1String("AXButton")) return true;
        if (!mentionsReply(element->readTitle()) && !mentionsReply(element->readDescription())) return true;
        pressed = element->press();
        done = true;
        return false;
    });
    return pressed;
}

Element findTextField(const Element& window)
{
    Element field;
    BannerTree::walk(window, 0, kMaxDepth, [&](const Element& element) {
        if (field) return false;
        const std::optional<QString> role = element->readRole();
        if (role == QLatin1String("AXTextField") || role == QLatin1String("AXTextArea")) field = element;
        return !field;
    });
    return field;
}

}  // namespace

BannerReply::BannerReply(Banners banners)
    : banners_(std::move(banners))
{
}

bool BannerReply::operator()(const QString& text, const IslandNotification& notification) const
{
    if (!banners_.server) return false;
    const Element server = banners_.server();
    if (!server) return false;
    std::vector<Element> showing;
    for (const Element& window : server->readWindows()) {
        if (showsSender(window, notification.sender)) showing.push_back(window);
    }
    // No banner, or several that could be meant: the app decides, not a guess.
    if (showing.size() != 1) return false;
    const Element& window = showing.front();
    if (!pressReply(window)) return false;
    if (banners_.awaitReplyField) banners_.awaitReplyField();
    const Element field = findTextField(window);
    return field && field->setValue(text) && field->perform(QStringLiteral("AXConfirm"));
}
