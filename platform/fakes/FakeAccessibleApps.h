#pragma once

#include "platform/AccessibleApps.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>

// Windows the test describes, per process: reads answer them on a later turn; `onPerform`
// decides each action (and may change the windows, as a press changes a page).
class FakeAccessibleApps final : public AccessibleApps {
    Q_OBJECT
public:
    using AccessibleApps::AccessibleApps;
    bool isAvailable() const override { return available; }
    void readFrontWindow(const ReadRequest& request, QObject* context, ReadDone done) override
    {
        requests.append(request);
        if (!done) return;
        later(context, [this, processID = request.processID, done = std::move(done)] {
            if (!available) return done({AccessibleRead::Outcome::unavailable, std::nullopt});
            done(reads.value(processID, {AccessibleRead::Outcome::absent, std::nullopt}));
        });
    }
    void perform(const QString& ref, const QString& action, QObject* context, Done done) override
    {
        performed.append({ref, action});
        const bool accepted = available && onPerform && onPerform(ref, action);
        if (!done) return;
        later(context, [accepted, done = std::move(done)] { done(accepted); });
    }
    void follow(qint64 processID) override { followed = processID; }

    // Tells of a change in `processID`'s tree, as the bus does.
    void announce(qint64 processID) { emit changed(processID); }

    bool available = true;
    QHash<qint64, AccessibleRead> reads;  // a process not listed is `absent`
    std::function<bool(const QString& ref, const QString& action)> onPerform;
    QList<ReadRequest> requests;
    QList<QPair<QString, QString>> performed;
    qint64 followed = 0;

private:
    // Runs `answer` on a later turn, only while `context` (when given) lives.
    void later(QObject* context, std::function<void()> answer)
    {
        QMetaObject::invokeMethod(
            this,
            [context = QPointer<QObject>(context), hadContext = context != nullptr, answer = std::move(answer)] {
                if (hadContext && !context) return;
                answer();
            },
            Qt::QueuedConnection);
    }
};
