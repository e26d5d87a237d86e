#include "platform/BrowserWindowTree.h"

#include <QUrl>

#include <algorithm>

namespace {

using Role = AccessibleNode::Role;

bool holdsTabs(const AccessibleNode& node)
{
    return node.role == Role::pageTabList &&
           std::any_of(node.children.cbegin(), node.children.cend(),
                       [](const AccessibleNode& child) { return child.role == Role::pageTab; });
}

constexpr qsizetype kMaxUrlLength = 4096;

}  // namespace

const AccessibleNode* BrowserWindowTree::findOutsidePages(const AccessibleNode& node,
                                                          const std::function<bool(const AccessibleNode&)>& test)
{
    if (test(node)) return &node;
    if (node.role == Role::documentWeb) return nullptr;
    for (const AccessibleNode& child : node.children) {
        if (const AccessibleNode* found = findOutsidePages(child, test)) return found;
    }
    return nullptr;
}

const AccessibleNode* BrowserWindowTree::tabStrip(const AccessibleNode& window)
{
    if (const AccessibleNode* shown = findOutsidePages(
            window, [](const AccessibleNode& node) { return holdsTabs(node) && node.has(AccessibleNode::showing); }))
        return shown;
    return findOutsidePages(window, holdsTabs);
}

std::vector<const AccessibleNode*> BrowserWindowTree::tabsOf(const AccessibleNode& strip)
{
    std::vector<const AccessibleNode*> tabs;
    for (const AccessibleNode& child : strip.children) {
        if (child.role == Role::pageTab) tabs.push_back(&child);
    }
    return tabs;
}

std::optional<QString> BrowserWindowTree::frontAddress(const AccessibleNode& window)
{
    const AccessibleNode* document = findOutsidePages(window, [](const AccessibleNode& node) {
        return node.role == Role::documentWeb && node.has(AccessibleNode::showing) && !node.text.isEmpty();
    });
    if (document) {
        if (std::optional<QString> url = addressFrom(document->text)) return url;
    }
    const AccessibleNode* field = findOutsidePages(window, [](const AccessibleNode& node) {
        return (node.role == Role::entry || node.role == Role::comboBox) && node.has(AccessibleNode::editable) &&
               node.has(AccessibleNode::singleLine) && node.has(AccessibleNode::autocompletes);
    });
    return field ? addressFrom(field->text) : std::nullopt;
}

std::optional<QString> BrowserWindowTree::addressFrom(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxUrlLength) return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.isSpace() || c.category() == QChar::Other_Control) return std::nullopt;
    }
    QString candidate = trimmed;
    if (candidate.startsWith(u'/')) {
        candidate = QStringLiteral("file://") + candidate;
    } else if (!candidate.contains(QLatin1String("://")) && !candidate.startsWith(QLatin1String("about:")) &&
               !candidate.startsWith(QLatin1String("data:"))) {
        candidate = QStringLiteral("https://") + candidate;
    }
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return candidate;
}
