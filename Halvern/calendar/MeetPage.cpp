#include "calendar/MeetPage.h"

#include "calendar/CallTexts.h"
#include "platform/AccessibleApps.h"
#include "platform/BrowserWindowTree.h"

#include <QRegularExpression>

namespace {

using Role = AccessibleNode::Role;

bool isButton(const AccessibleNode& node)
{
    return node.role == Role::pushButton || node.role == Role::toggleButton || node.role == Role::checkBox;
}

bool named(const AccessibleNode& node, QStringView part) { return node.name.contains(part, Qt::CaseInsensitive); }

std::optional<MeetPage::Control> controlOf(const AccessibleNode* button)
{
    if (!button) return std::nullopt;
    const std::optional<QString> action = MeetPage::pressAction(*button);
    if (!action) return std::nullopt;
    return MeetPage::Control{button->ref, *action};
}

// Whether a media button says its device is off: Meet labels it by what a press does ("Turn on
// microphone" while muted); a label that says neither leaves it to the pressed state.
std::optional<bool> deviceOff(const AccessibleNode* button, QStringView device)
{
    if (!button) return std::nullopt;
    const QString name = button->name;
    if (name.startsWith(QStringLiteral("Turn on ") + device.toString(), Qt::CaseInsensitive)) return true;
    if (name.startsWith(QStringLiteral("Turn off ") + device.toString(), Qt::CaseInsensitive)) return false;
    if (button->role == Role::toggleButton) return button->has(AccessibleNode::pressed);
    if (button->role == Role::checkBox) return button->has(AccessibleNode::checked);
    return std::nullopt;
}

}  // namespace

std::optional<QString> MeetPage::pressAction(const AccessibleNode& button)
{
    for (const char* name : {"press", "click", "activate", "doDefault", "check", "uncheck", "Press", "Toggle"}) {
        if (button.actions.contains(QLatin1String(name))) return QString::fromLatin1(name);
    }
    if (!button.actions.isEmpty() && !button.actions.constFirst().isEmpty()) return button.actions.constFirst();
    return std::nullopt;
}

std::optional<std::int64_t> MeetPage::firstCount(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]{1,9}"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured().toLongLong();
}

MeetPage MeetPage::from(const AccessibleNode& window)
{
    MeetPage page;
    // The page in front: the first document on screen. Its frames are part of it.
    const AccessibleNode* document = window.find(
        [](const AccessibleNode& node) { return node.role == Role::documentWeb && node.has(AccessibleNode::showing); });
    if (!document) return page;
    const auto button = [document](QStringView part) {
        return document->find([part](const AccessibleNode& node) { return isButton(node) && named(node, part); });
    };
    const AccessibleNode* mic = button(u"microphone");
    const AccessibleNode* camera = button(u"camera");
    page.mic = controlOf(mic);
    page.camera = controlOf(camera);
    page.micMuted = deviceOff(mic, u"microphone");
    if (const std::optional<bool> off = deviceOff(camera, u"camera")) page.cameraOn = !*off;
    page.leave = controlOf(button(u"Leave call"));
    page.stopPresenting = controlOf(button(u"Stop presenting"));
    const AccessibleNode* present = button(u"Present now");
    page.present = controlOf(present ? present : button(u"Share screen"));
    page.sharing = document->find([](const AccessibleNode& node) {
        return named(node, u"stop presenting") || named(node, u"you are presenting");
    }) != nullptr;
    // The people count: in the label, else in the button's text ("People 3") or its children's.
    for (const AccessibleNode* people : document->findAll(
             [](const AccessibleNode& node) { return named(node, u"participant") || named(node, u"Show everyone"); })) {
        std::optional<std::int64_t> count = firstCount(people->name);
        if (!count) count = firstCount(people->text);
        for (const AccessibleNode& child : people->children) {
            if (count) break;
            count = firstCount(child.name);
            if (!count) count = firstCount(child.text);
        }
        if (count) {
            page.participants = count;
            break;
        }
    }
    return page;
}

std::optional<MeetTab> MeetTab::inFront(const AccessibleNode& window)
{
    const AccessibleNode* strip = BrowserWindowTree::tabStrip(window);
    if (!strip) return std::nullopt;
    for (const AccessibleNode* tab : BrowserWindowTree::tabsOf(*strip)) {
        if (!tab->has(AccessibleNode::selected)) continue;
        const std::optional<QString> address = BrowserWindowTree::frontAddress(window);
        const std::optional<QString> code = address ? callText::meetCallCode(*address) : std::nullopt;
        if (!code || tab->ref.isEmpty()) return std::nullopt;
        return MeetTab{tab->ref, *code, tab->name};
    }
    return std::nullopt;
}

MeetTab::Place MeetTab::place(const AccessibleNode& window, const QString& key)
{
    const AccessibleNode* strip = BrowserWindowTree::tabStrip(window);
    if (!strip || key.isEmpty()) return Place::gone;
    for (const AccessibleNode* tab : BrowserWindowTree::tabsOf(*strip)) {
        if (tab->ref == key) return tab->has(AccessibleNode::selected) ? Place::inFront : Place::behind;
    }
    return Place::gone;
}
