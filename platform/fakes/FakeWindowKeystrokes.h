#pragma once

#include "platform/WindowKeystrokes.h"

// A desktop whose window manager the test plays: a request waits until the test confirms the
// target active (the keys then go when `stillValid` holds) or lets the confirmation time out.
// For Afterwards::onlyIfAlreadyInFront, confirm() plays a target found in front and timeOut() one
// that is not. Answers run at once, inside confirm() and timeOut().
class FakeWindowKeystrokes final : public WindowKeystrokes {
public:
    struct Request {
        std::uint32_t window = 0;
        QList<Keystroke> keys;
        Afterwards afterwards = Afterwards::restorePrevious;
        StillValid stillValid;
        Done done;
    };
    // Keys typed into a window.
    struct Typed {
        std::uint32_t window = 0;
        QList<Keystroke> keys;
        Afterwards afterwards = Afterwards::restorePrevious;
        friend bool operator==(const Typed&, const Typed&) = default;
    };

    using WindowKeystrokes::WindowKeystrokes;
    bool isAvailable() const override { return true; }
    void send(std::uint32_t window, const QList<Keystroke>& keys, Afterwards afterwards, StillValid stillValid,
              Done done) override
    {
        if (pending_) {
            ++refused;
            QMetaObject::invokeMethod(
                this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
            return;
        }
        pending_ = Request{window, keys, afterwards, std::move(stillValid), std::move(done)};
    }
    bool isBusy() const override { return pending_.has_value(); }
    void cancel() override
    {
        if (pending_) ++cancelled;
        pending_.reset();
    }

    const std::optional<Request>& pending() const { return pending_; }
    // The target became active: the keys go when the request still holds. Answers whether they went.
    bool confirm()
    {
        Request request = take();
        const bool sent = !request.stillValid || request.stillValid();
        if (sent) typed.append({request.window, request.keys, request.afterwards});
        if (request.done) request.done(sent);
        return sent;
    }
    // The target did not become active in time.
    void timeOut()
    {
        Request request = take();
        if (request.done) request.done(false);
    }

    QList<Typed> typed;
    int refused = 0;
    int cancelled = 0;

private:
    Request take()
    {
        Request request = std::move(*pending_);
        pending_.reset();
        return request;
    }

    std::optional<Request> pending_;
};
