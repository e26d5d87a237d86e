#pragma once

#include "platform/PositionSource.h"

#include <utility>

// A position the test hands out: requests wait until `answer`, which settles all of them.
class FakePositionSource final : public PositionSource {
public:
    using PositionSource::PositionSource;

    void locate(QObject* context, Located done) override
    {
        ++requests;
        waiting_.append({context, std::move(done)});
    }
    void answer(std::optional<GeoPosition> position)
    {
        const auto waiting = std::exchange(waiting_, {});
        for (const auto& [context, done] : waiting) {
            if (context) done(position);
        }
    }
    bool isLocating() const { return !waiting_.isEmpty(); }

    int requests = 0;

private:
    QList<std::pair<QPointer<QObject>, Located>> waiting_;
};
