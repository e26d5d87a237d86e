#pragma once

#include "foundation/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// How a subscription delivers a published value.
struct Delivery {
    bool dropRepeats = true;      // consecutive equal values arrive once
    bool deliverCurrent = false;  // the value current at subscription time arrives too
    bool runLater = false;        // the reaction runs on a later turn of the event loop

    static constexpr Delivery changesNow() { return {true, false, false}; }
    static constexpr Delivery changesLater() { return {true, false, true}; }
    static constexpr Delivery currentAndChangesLater() { return {true, true, true}; }
    static constexpr Delivery everyValueNow() { return {false, true, false}; }
};

// Subscribes `react` to a published value. `read` gives the value (mapped as the reaction
// needs it) and is called at subscription and whenever `signal` fires; drop-repeats compares
// the mapped values. A later reaction reads the value afresh when it runs, so it sees the
// state as it is then. The subscription ends with `context`, and a later reaction whose
// context has gone does not run.
template <typename Sender, typename Signal, typename Read, typename React>
QMetaObject::Connection observe(Sender* sender, Signal signal, Read read, QObject* context, Scheduler& scheduler,
                                Delivery delivery, React react)
{
    using Value = std::decay_t<std::invoke_result_t<Read&>>;

    struct State : std::enable_shared_from_this<State> {
        State(Read r, React re, Delivery d, Scheduler* s, QObject* c)
            : read(std::move(r))
            , react(std::move(re))
            , delivery(d)
            , scheduler(s)
            , context(c)
        {
        }

        std::optional<Value> last;
        Read read;
        React react;
        Delivery delivery;
        Scheduler* scheduler;
        QPointer<QObject> context;

        void offer(Value value)
        {
            if (delivery.dropRepeats) {
                if (last && *last == value) return;
                last = value;
            }
            if (!delivery.runLater) {
                react(value);
                return;
            }
            scheduler->later([weak = this->weak_from_this(), guard = context] {
                const auto self = weak.lock();
                if (guard && self) self->react(self->read());
            });
        }
    };

    auto state = std::make_shared<State>(std::move(read), std::move(react), delivery, &scheduler, context);
    Value current = state->read();
    if (delivery.deliverCurrent) {
        state->offer(std::move(current));
    } else if (delivery.dropRepeats) {
        state->last = std::move(current);
    }
    return QObject::connect(sender, signal, context, [state] { state->offer(state->read()); });
}
