#include "shell/island/SwipeTrackingView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

using island::TrackpadSwipeDirection;

namespace {

// The fixture's names, looked up strictly: a misspelt one fails the test instead of being
// read as a default.
template <typename Value>
Value named(const std::map<QString, Value>& names, const QString& name)
{
    const auto found = names.find(name);
    if (found == names.end()) {
        ADD_FAILURE() << "unknown name in the fixture: " << name.toStdString();
        return {};
    }
    return found->second;
}

Qt::KeyboardModifiers modifiersOf(const QJsonValue& value)
{
    static const std::map<QString, Qt::KeyboardModifier> names{
        {"shift", Qt::ShiftModifier}, {"control", Qt::ControlModifier}, {"alt", Qt::AltModifier},
        {"meta", Qt::MetaModifier},   {"keypad", Qt::KeypadModifier},   {"groupSwitch", Qt::GroupSwitchModifier},
    };
    Qt::KeyboardModifiers modifiers;
    for (const QJsonValue& name : value.toArray()) modifiers |= named(names, name.toString());
    return modifiers;
}

QPointF pairOf(const QJsonValue& value)
{
    const QJsonArray pair = value.toArray();
    return pair.size() == 2 ? QPointF(pair[0].toDouble(), pair[1].toDouble()) : QPointF();
}

std::vector<ScrollSample> samplesOf(const QJsonArray& events)
{
    static const std::map<QString, Qt::ScrollPhase> phases{{"none", Qt::NoScrollPhase},
                                                           {"begin", Qt::ScrollBegin},
                                                           {"update", Qt::ScrollUpdate},
                                                           {"end", Qt::ScrollEnd},
                                                           {"momentum", Qt::ScrollMomentum}};
    static const std::map<QString, bool> devices{{"mouse", false}, {"touchpad", true}};
    std::vector<ScrollSample> samples;
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        ScrollSample sample;
        sample.pixelDelta = pairOf(event["pixel"]);
        sample.angleDelta = pairOf(event["angle"]).toPoint();
        sample.phase = named(phases, event["phase"].toString("none"));
        sample.fromTouchpad = named(devices, event["device"].toString("mouse"));
        sample.inside = event["inside"].toBool(true);
        sample.inverted = event["natural"].toBool(false);
        sample.modifiers = modifiersOf(event["modifiers"]);
        const int repeat = event["repeat"].toInt(1);
        for (int i = 0; i < repeat; ++i) {
            sample.time = event["t"].toDouble() + i * event["step"].toDouble();
            samples.push_back(sample);
        }
    }
    return samples;
}

struct NumberedReport {
    int after;
    SwipeReport report;
    friend bool operator==(const NumberedReport&, const NumberedReport&) = default;
};

std::ostream& operator<<(std::ostream& out, const NumberedReport& numbered)
{
    return out << "after event " << numbered.after << ": "
               << (numbered.report.direction == TrackpadSwipeDirection::down ? "down" : "up") << " with modifiers 0x"
               << std::hex << numbered.report.modifiers.toInt() << std::dec;
}

std::vector<NumberedReport> reportsOf(const QJsonArray& reports)
{
    static const std::map<QString, TrackpadSwipeDirection> directions{{"up", TrackpadSwipeDirection::up},
                                                                      {"down", TrackpadSwipeDirection::down}};
    std::vector<NumberedReport> expected;
    for (const QJsonValue& value : reports) {
        const QJsonObject report = value.toObject();
        expected.push_back({report["after"].toInt(),
                            {named(directions, report["direction"].toString()), modifiersOf(report["modifiers"])}});
    }
    return expected;
}

}  // namespace

TEST(SwipeGestureReader, ScrollSequencesGiveTheirSwipes)
{
    QFile file(QStringLiteral(LUMEVA_TEST_DATA "/data/swipe_sequences.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray cases = document.object()["cases"].toArray();
    ASSERT_FALSE(cases.isEmpty());

    for (const QJsonValue& value : cases) {
        const QJsonObject sequence = value.toObject();
        SCOPED_TRACE(sequence["name"].toString().toStdString());
        const std::vector<ScrollSample> samples = samplesOf(sequence["events"].toArray());
        ASSERT_FALSE(samples.empty());

        SwipeGestureReader reader;
        std::vector<NumberedReport> reports;
        for (int i = 0; i < int(samples.size()); ++i) {
            if (const std::optional<SwipeReport> report = reader.read(samples[i])) reports.push_back({i, *report});
        }
        EXPECT_EQ(reports, reportsOf(sequence["reports"].toArray()));
    }
}

TEST(SwipeTrackingView, TheIslandsRectangleCountsWithAThreePointMargin)
{
    const QRectF island(100, 0, 200, 40);
    const struct {
        QPointF point;
        bool covered;
    } cases[] = {
        {{200, 20}, true}, {{98, 20}, true},   {{97, 20}, true},     {{96, 20}, false},
        {{302, 20}, true}, {{304, 20}, false}, {{200, 43}, true},    {{200, 44}, false},
        {{200, -3}, true}, {{200, -4}, false}, {{97.5, 42.5}, true}, {{96, 44}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwipeTrackingView::covers(island, c.point), c.covered) << c.point.x() << ", " << c.point.y();
    }
}
