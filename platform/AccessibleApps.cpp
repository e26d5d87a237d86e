#include "platform/AccessibleApps.h"

#include <QMetaObject>

namespace {

template <typename Node>
void collect(const Node& node, const std::function<bool(const AccessibleNode&)>& test,
             std::vector<const AccessibleNode*>& found, bool firstOnly)
{
    if (test(node)) {
        found.push_back(&node);
        if (firstOnly) return;
    }
    for (const AccessibleNode& child : node.children) {
        collect(child, test, found, firstOnly);
        if (firstOnly && !found.empty()) return;
    }
}

// Runs `answer` on a later turn of `self`'s thread, only while `context` (when given) lives.
void later(QObject* self, QObject* context, std::function<void()> answer)
{
    QMetaObject::invokeMethod(
        self,
        [context = QPointer<QObject>(context), hadContext = context != nullptr, answer = std::move(answer)] {
            if (hadContext && !context) return;
            answer();
        },
        Qt::QueuedConnection);
}

}  // namespace

const AccessibleNode* AccessibleNode::find(const std::function<bool(const AccessibleNode&)>& test) const
{
    std::vector<const AccessibleNode*> found;
    collect(*this, test, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<const AccessibleNode*> AccessibleNode::findAll(const std::function<bool(const AccessibleNode&)>& test) const
{
    std::vector<const AccessibleNode*> found;
    collect(*this, test, found, false);
    return found;
}

std::optional<qsizetype> AccessibleApps::frontWindow(const QList<AccessibleNode>& windows, const QString& windowTitle)
{
    if (windows.isEmpty()) return std::nullopt;
    const QString title = cleanText(windowTitle);
    if (!title.isEmpty()) {
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (windows[i].name == title) return i;
        }
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i].has(AccessibleNode::active)) return i;
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i].has(AccessibleNode::showing)) return i;
    }
    return 0;
}

QString AccessibleApps::cleanText(const QString& text, qsizetype maxLength)
{
    QStringView view(text);
    if (view.size() > maxLength) {
        view = view.left(maxLength);
        if (!view.isEmpty() && view.back().isHighSurrogate()) view.chop(1);
    }
    QString result;
    result.reserve(view.size());
    bool space = false;
    for (const char32_t c : view.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            space = !result.isEmpty();
            continue;
        }
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate ||
            category == QChar::Other_NotAssigned || c == 0xFFFD)
            continue;
        if (space) result.append(u' ');
        space = false;
        result.append(QChar::fromUcs4(c));
    }
    return result;
}

void UnavailableAccessibleApps::readFrontWindow(const ReadRequest&, QObject* context, ReadDone done)
{
    if (!done) return;
    later(this, context, [done = std::move(done)] { done({AccessibleRead::Outcome::unavailable, std::nullopt}); });
}

void UnavailableAccessibleApps::perform(const QString&, const QString&, QObject* context, Done done)
{
    if (!done) return;
    later(this, context, [done = std::move(done)] { done(false); });
}
