#include "skins/BrowserKeys.h"

#include "platform/ActiveWindow.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcBrowserScripts)

namespace {

// X keysyms of the keys that are not Latin letters.
constexpr std::uint32_t kPageUp = 0xff55;
constexpr std::uint32_t kPageDown = 0xff56;
constexpr std::uint32_t kReturn = 0xff0d;

}  // namespace

BrowserKeys::BrowserKeys(ActiveWindow* activeWindow, WindowKeystrokes* keystrokes, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent)
    , activeWindow_(activeWindow)
    , keystrokes_(keystrokes)
    , scheduler_(scheduler)
{
}

BrowserKeys::~BrowserKeys() = default;

Keystroke BrowserKeys::previousTab() { return {Keystroke::control, kPageUp}; }
Keystroke BrowserKeys::nextTab() { return {Keystroke::control, kPageDown}; }
Keystroke BrowserKeys::newTab() { return Keystroke::controlPlus('t'); }
Keystroke BrowserKeys::reload() { return Keystroke::controlPlus('r'); }
Keystroke BrowserKeys::addBookmark() { return Keystroke::controlPlus('d'); }
Keystroke BrowserKeys::confirm() { return {0, kReturn}; }

void BrowserKeys::press(qint32 processID, Keystroke key, Done done)
{
    pressSequence(processID, {Step{key, 0}}, std::move(done));
}

void BrowserKeys::pressSequence(qint32 processID, QList<Step> steps, Done done)
{
    queue_.push_back({processID, std::move(steps), std::move(done)});
    if (!running_) startNext();
}

bool BrowserKeys::browserInFront(qint32 processID) const
{
    if (!activeWindow_ || processID < 1) return false;
    const std::optional<WindowIdentity> identity = activeWindow_->identity();
    return identity && identity->processID == processID && activeWindow_->windowID().has_value();
}

void BrowserKeys::startNext()
{
    if (queue_.empty()) return;
    running_ = true;
    const double delay = queue_.front().steps.isEmpty() ? 0 : queue_.front().steps.front().delayBefore;
    if (delay > 0) {
        wait_ = scheduler_.after(delay, [this] { typeStep(); });
    } else {
        typeStep();
    }
}

void BrowserKeys::typeStep()
{
    Sequence& sequence = queue_.front();
    if (sequence.steps.isEmpty()) {
        finish(true);
        return;
    }
    // Checked before every key: focus may have gone elsewhere since the last one.
    if (!keystrokes_ || !browserInFront(sequence.processID)) {
        qCInfo(lcBrowserScripts) << "A browser shortcut was not sent: the browser is no longer in front";
        finish(false);
        return;
    }
    const std::uint32_t window = *activeWindow_->windowID();
    const Keystroke key = sequence.steps.front().key;
    const qint32 processID = sequence.processID;
    const QPointer<BrowserKeys> self(this);
    keystrokes_->send(
        window, {key}, WindowKeystrokes::Afterwards::onlyIfAlreadyInFront,
        // The window is in front already and is never raised; it must still be the browser's when
        // the key goes.
        [self, processID, window] {
            return self && self->browserInFront(processID) && self->activeWindow_->windowID() == window;
        },
        [self](bool sent) {
            if (!self || self->queue_.empty()) return;
            if (!sent) {
                self->finish(false);
                return;
            }
            Sequence& current = self->queue_.front();
            current.steps.removeFirst();
            if (current.steps.isEmpty()) {
                self->finish(true);
                return;
            }
            const double delay = current.steps.front().delayBefore;
            self->wait_ = self->scheduler_.after(delay, [self] {
                if (self) self->typeStep();
            });
        });
}

void BrowserKeys::finish(bool sent)
{
    Sequence done = std::move(queue_.front());
    queue_.pop_front();
    running_ = false;
    if (done.done) done.done(sent);
    if (!running_) startNext();
}
