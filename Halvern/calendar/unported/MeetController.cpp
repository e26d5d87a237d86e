#include "calendar/unported/MeetController.h"

#include "calendar/CallTexts.h"
#include "calendar/CallsLog.h"
#include "foundation/Scheduler.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

const QString MeetController::meetHost = QString::fromUtf16(callText::kMeetHost);

const QList<MeetController::Browser>& MeetController::supported()
{
    static const QList<Browser> browsers = {
        {QStringLiteral("ai.perplexity.comet"), QStringLiteral("Comet")},
        {QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("com.brave.Browser"), QStringLiteral("Brave Browser")},
        {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc")},
        {QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("Vivaldi")},
    };
    return browsers;
}

std::optional<QString> MeetController::callCode(const QString& url) { return callText::meetCallCode(url); }

namespace {

// A flag the page gives as the text "true" or "false"; anything else tells nothing.
std::optional<bool> flagText(const QJsonValue& value)
{
    if (value == QJsonValue(QStringLiteral("true"))) return true;
    if (value == QJsonValue(QStringLiteral("false"))) return false;
    return std::nullopt;
}

// A count given as a whole JSON number, or as decimal text with an optional sign.
std::optional<std::int64_t> countValue(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        if (!std::isfinite(number) || std::trunc(number) != number || number < -kLimit || number >= kLimit)
            return std::nullopt;
        return value.toInteger();
    }
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    const qsizetype digitsFrom = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() == digitsFrom) return std::nullopt;
    for (qsizetype at = digitsFrom; at < text.size(); ++at) {
        if (text.at(at) < u'0' || text.at(at) > u'9') return std::nullopt;
    }
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return count;
}

}  // namespace

MeetController::State MeetController::stateFrom(const QJsonObject& object)
{
    State state;
    if (!object.value(u"inCall").toBool(false)) return state;
    state.inCall = true;
    state.micMuted = flagText(object.value(u"micMuted"));
    if (const std::optional<bool> camMuted = flagText(object.value(u"camMuted"))) state.cameraOn = !*camMuted;
    state.sharing = object.value(u"sharing").toBool(false);
    state.participants = countValue(object.value(u"participants"));
    if (const QJsonValue title = object.value(u"title"); title.isString()) state.title = title.toString();
    return state;
}

std::optional<MeetController::State> MeetController::stateFromAnswer(const QString& answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return stateFrom(document.object());
}

MeetController::Probe MeetController::probeFromAnswer(const std::optional<QString>& answer)
{
    if (!answer) return Probe::unreadable();
    if (answer->startsWith(u"N|")) return Probe::noTab();
    if (!answer->startsWith(u"T|")) return Probe::unreadable();
    // A tab found whose page ran no JavaScript answers "T|" and nothing more: unreadable.
    if (std::optional<State> state = stateFromAnswer(answer->mid(2))) return Probe::of(std::move(*state));
    return Probe::unreadable();
}

std::optional<MeetController::CallTab> MeetController::callTabFromList(const QString& bundleID, const QString& answer)
{
    for (const QStringView line : QStringView(answer).split(u'\n')) {
        const QList<QStringView> fields = line.split(u'\t');
        const QString url = fields.at(0).toString();
        if (url.isEmpty() || !isCallURL(url)) continue;
        return CallTab{bundleID, url, fields.size() > 1 ? fields.at(1).toString() : QString()};
    }
    return std::nullopt;
}

std::optional<MeetController::CallTab> MeetController::firstCall(const QList<TabListAnswer>& answers)
{
    for (const TabListAnswer& browser : answers) {
        if (!browser.answer || browser.answer->isEmpty()) continue;
        if (std::optional<CallTab> tab = callTabFromList(browser.bundleID, *browser.answer)) return tab;
    }
    return std::nullopt;
}

QString MeetController::escapedForScript(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return escaped;
}

namespace {

AccessibleElement::Ptr firstChild(const AccessibleElement& element)
{
    const std::vector<AccessibleElement::Ptr> children = element.readChildren();
    return children.empty() ? nullptr : children.front();
}

bool titleContains(const AccessibleElement& element, QStringView part)
{
    const std::optional<QString> title = element.readTitle();
    return title && title->contains(part);
}

}  // namespace

bool MeetController::pressAllowJSMenuItem(const AccessibleElement& application)
{
    const AccessibleElement::Ptr menuBar = application.readMenuBar();
    if (!menuBar) return false;
    for (const AccessibleElement::Ptr& barItem : menuBar->readChildren()) {
        const AccessibleElement::Ptr menu = barItem ? firstChild(*barItem) : nullptr;
        if (!menu) continue;
        for (const AccessibleElement::Ptr& developer : menu->readChildren()) {
            if (!developer || !titleContains(*developer, u"Developer")) continue;
            const AccessibleElement::Ptr submenu = firstChild(*developer);
            if (!submenu) continue;
            for (const AccessibleElement::Ptr& item : submenu->readChildren()) {
                if (!item || !titleContains(*item, u"Allow JavaScript from Apple Events")) continue;
                // Each press flips the setting: a ticked item is left alone, whatever the caller
                // believed about the setting.
                if (item->isTicked()) return false;
                barItem->press();
                developer->press();
                const bool pressed = item->press();
                barItem->press();
                return pressed;
            }
        }
    }
    return false;
}

template <typename Value, typename Completion>
void UnavailableMeetController::answerLater(Completion done, Value value)
{
    if (!told_) {
        told_ = true;
        qCInfo(lcCalls) << "Browser tabs cannot be scripted on this system; Meet calls are not read or pressed"
                           " through the browser";
    }
    scheduler_.later([done = std::move(done), value = std::move(value)] {
        if (done) done(value);
    });
}

void UnavailableMeetController::findCall(TabDone done) { answerLater(std::move(done), std::optional<CallTab>()); }

void UnavailableMeetController::isJSEnabled(const QString&, Done done) { answerLater(std::move(done), false); }

void UnavailableMeetController::enableJS(const Browser&, Done done) { answerLater(std::move(done), false); }

void UnavailableMeetController::readState(const QString&, const QString&, StateDone done)
{
    answerLater(std::move(done), std::optional<State>());
}

void UnavailableMeetController::probe(const QString&, const QString&, ProbeDone done)
{
    answerLater(std::move(done), Probe::unreadable());
}

void UnavailableMeetController::toggleMic(const QString&, const QString&, Done done)
{
    answerLater(std::move(done), false);
}

void UnavailableMeetController::toggleCamera(const QString&, const QString&, Done done)
{
    answerLater(std::move(done), false);
}

void UnavailableMeetController::toggleShare(const QString&, const QString&, bool, Done done)
{
    answerLater(std::move(done), false);
}

void UnavailableMeetController::leave(const QString&, const QString&, Done done)
{
    answerLater(std::move(done), false);
}
