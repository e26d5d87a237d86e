// Another program's window as the accessibility bus gives it: any roles, states, names, texts
// and actions, nested in any way (one element a line: depth, role number, state bits, then name,
// text and actions split by "|"; every text cleaned as the reader cleans it). The browser's tabs,
// a call page's controls and Zoom's buttons read from it must hold together, a call tab must be
// found where it is said to be, and every text must come out clean.
#include "FuzzInput.h"

#include "calendar/MeetPage.h"
#include "calendar/ZoomControls.h"
#include "platform/AccessibleApps.h"
#include "platform/BrowserWindowTree.h"
#include "skins/BrowserController.h"

#include <vector>

namespace {

bool clean(const QString& text)
{
    if (text.size() > AccessibleApps::kMaxText) return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
    }
    return true;
}

AccessibleNode windowFrom(const QStringList& lines)
{
    AccessibleNode root;
    root.role = AccessibleNode::Role::frame;
    root.states = AccessibleNode::active | AccessibleNode::showing;
    std::vector<AccessibleNode*> path{&root};
    int count = 0;
    for (const QString& line : lines) {
        if (++count > 2000) break;
        const QStringList fields = line.split(u' ');
        if (fields.size() < 4) continue;
        const int depth = std::clamp(fields[0].toInt(), 1, 40);
        const int role = fields[1].toInt();
        const unsigned states = fields[2].toUInt(nullptr, 16);
        const QStringList rest = fields.mid(3).join(u' ').split(u'|');
        AccessibleNode node;
        node.role = AccessibleNode::Role(std::clamp(role, 0, int(AccessibleNode::Role::link)));
        node.states = states;
        node.name = AccessibleApps::cleanText(rest.value(0));
        node.text = rest.value(1);  // a document's address is kept as given, bounded
        if (node.text.size() > AccessibleApps::kMaxText * 4) node.text.clear();
        for (const QString& action : rest.value(2).split(u',', Qt::SkipEmptyParts))
            node.actions.append(AccessibleApps::cleanText(action, 64));
        node.ref = QString::number(count);
        while (int(path.size()) > depth) path.pop_back();
        AccessibleNode* parent = path.back();
        // Children are added before any pointer to them is taken for deeper ones.
        parent->children.push_back(std::move(node));
        path.push_back(&parent->children.back());
    }
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines = fuzz::lines(data, size);
    const AccessibleNode window = windowFrom(lines);

    if (const std::optional<BrowserState> state = BrowserController::stateFromWindow(window)) {
        LUMEVA_FUZZ_CHECK(!state->tabs.isEmpty());
        int active = 0;
        for (qsizetype i = 0; i < state->tabs.size(); ++i) {
            const BrowserTab& tab = state->tabs[i];
            LUMEVA_FUZZ_CHECK(tab.id == i + 1);
            LUMEVA_FUZZ_CHECK(!tab.title.isEmpty() && clean(tab.title));
            LUMEVA_FUZZ_CHECK(!tab.url || tab.isActive);
            if (tab.isActive) ++active;
            if (tab.url) LUMEVA_FUZZ_CHECK(BrowserController::addressFrom(*tab.url) == tab.url);
        }
        LUMEVA_FUZZ_CHECK(active <= 1);
        for (qint64 index = 0; index <= state->tabs.size() + 1; ++index) {
            const std::optional<BrowserController::TabSwitch> target = BrowserController::tabSwitch(window, index);
            LUMEVA_FUZZ_CHECK(!target || (index >= 1 && index <= state->tabs.size() && !target->action.isEmpty()));
        }
    }
    // The tab strip and the page in front, as the skin and the call monitor both read them.
    if (const AccessibleNode* strip = BrowserWindowTree::tabStrip(window)) {
        for (const AccessibleNode* tab : BrowserWindowTree::tabsOf(*strip)) LUMEVA_FUZZ_CHECK(tab != nullptr);
    }
    if (const std::optional<QString> address = BrowserWindowTree::frontAddress(window))
        LUMEVA_FUZZ_CHECK(!address->isEmpty());
    // A call is a tab in front at a Meet address with a meeting code; wherever it is found, it
    // is found again in the same window, in front.
    if (const std::optional<MeetTab> call = MeetTab::inFront(window)) {
        LUMEVA_FUZZ_CHECK(!call->callCode.isEmpty() && clean(call->title));
        LUMEVA_FUZZ_CHECK(MeetTab::place(window, call->key) == MeetTab::Place::inFront);
    }
    LUMEVA_FUZZ_CHECK(MeetTab::place(window, QStringLiteral("no such tab")) != MeetTab::Place::inFront);

    // Zoom's controls as the call monitor reads them, from the window itself or the windows it
    // holds: a call has its microphone and a way out, each button in the slot its words name.
    for (const bool holdsWindows : {false, true}) {
        const std::vector<const AccessibleNode*> windows = ZoomControls::windowsOf(window, holdsWindows);
        if (const std::optional<ZoomControls> call = ZoomControls::inCall(windows)) {
            LUMEVA_FUZZ_CHECK(call->audio && (call->end || call->stopShare));
            LUMEVA_FUZZ_CHECK(ZoomControls::slotNamed(call->audio->description) == ZoomControls::Slot::audio);
        }
        if (const std::optional<ZoomControls::Button> leave = ZoomControls::endConfirmation(windows))
            LUMEVA_FUZZ_CHECK(!leave->ref.isEmpty());
    }

    const MeetPage page = MeetPage::from(window);
    LUMEVA_FUZZ_CHECK(!page.participants || (*page.participants >= 0 && *page.participants <= 999999999));
    for (const auto& control : {page.mic, page.camera, page.present, page.stopPresenting, page.leave})
        LUMEVA_FUZZ_CHECK(!control || !control->action.isEmpty());
    for (const QString& line : lines) {
        LUMEVA_FUZZ_CHECK(clean(BrowserController::tabTitle(line)));
        LUMEVA_FUZZ_CHECK(clean(AccessibleApps::cleanText(line)));
    }
    return 0;
}
