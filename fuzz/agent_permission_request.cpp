// A permission request file dropped by a coding agent's hook, the one-line detail shown for it
// and the web address it asks for.
#include "FuzzInput.h"

#include "agents/AgentPermissionRequest.h"
#include "foundation/VisibleText.h"
#include "shell/agents/AgentViewRules.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace {

int graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDateTime receivedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const QByteArray content = fuzz::bytes(data, size);
    if (const auto request = AgentPermissionRequest::fromRequestFile(QStringLiteral("fuzz"), content, receivedAt)) {
        request->detail();
        // The prompt's line, however short it is cut: an address starts with the host it asks.
        for (const int wordLength : {AgentPermissionRequest::detailLength, 8, std::numeric_limits<int>::max()}) {
            const auto line = AgentViewRules::requestLine(*request, QStringLiteral("/home/fuzz"), wordLength);
            if (const auto address = request->address()) {
                LUMEVA_FUZZ_CHECK(!address->url.host().isEmpty());
                LUMEVA_FUZZ_CHECK(line && line->startsWith(visibleText(address->url.host(), true)));
            }
        }
    }
    // The same bytes as text, cut to a length taken from the input: never longer than asked,
    // and a cut one ends in the ellipsis.
    const int max = size > 0 ? 1 + data[0] % 80 : 1;
    const QString text = fuzz::text(data, size);
    const QString line = firstLine(text, max);
    LUMEVA_FUZZ_CHECK(graphemes(line) <= max);
    LUMEVA_FUZZ_CHECK(line.size() <= text.size() + 1);
    return 0;
}
