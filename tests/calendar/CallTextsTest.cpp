#include "calendar/CallTexts.h"

#include <gtest/gtest.h>

#include <optional>

using callText::cameraOn;
using callText::cleanMeetTitle;
using callText::isMeetingCode;
using callText::mutedState;
using callText::participantCount;

namespace {
const std::optional<QString> none;
}

TEST(CallTexts, MeetingCodesAreDashedRunsOfMoreThanEightLetters)
{
    const struct {
        QString text;
        bool code;
    } cases[] = {
        {"abc-defg-hij", true},   {"abcd-efghi", true},  // nine letters
        {"abc-defg", false},                             // seven
        {"abcdefghij", false},                           // no dash
        {"abc-defg-hi1", false},                         // a digit
        {"ábc-défg-hïj", true},                          // letters of any script
        {"abc-defg-hij ", false}, {"---------", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isMeetingCode(c.text), c.code) << c.text.toStdString();
}

TEST(CallTexts, ButtonDescriptionsTellMuteAndCameraOnlyByTheirWords)
{
    const struct {
        std::optional<QString> description;
        std::optional<bool> muted;
        std::optional<bool> camera;
    } cases[] = {
        {none, std::nullopt, std::nullopt},
        {"Unmute my audio", true, std::nullopt},  // "unmute" wins although it holds "mute"
        {"Mute my audio", false, std::nullopt},
        {"UNMUTE", true, std::nullopt},
        {"Audio settings", std::nullopt, std::nullopt},
        {"Stop video", std::nullopt, true},
        {"start VIDEO", std::nullopt, false},
        {"Video settings", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label = c.description.value_or("(none)").toStdString();
        EXPECT_EQ(mutedState(c.description), c.muted) << label;
        EXPECT_EQ(cameraOn(c.description), c.camera) << label;
    }
}

TEST(CallTexts, ParticipantCountIsTheNumberBeforeTheLastParticipantWord)
{
    const struct {
        std::optional<QString> description;
        std::optional<std::int64_t> count;
    } cases[] = {
        {none, std::nullopt},
        {"Open participants, 12 participants", 12},
        {"Open participants panel, 4 participants", 4},
        {"Manage participants", std::nullopt},
        {"Participants 4", std::nullopt},  // a number after the word counts for nothing
        {"3 participants, 5 PARTICIPANT(S)", 5},
        {"Open participants panel, \u0663\u0660 participants", 30},  // digits of another script
        {"99999999999999999999 participants", std::nullopt},         // too large to hold
        {"Show everyone", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(participantCount(c.description), c.count) << c.description.value_or("(none)").toStdString();
}

TEST(CallTexts, MeetTitlesLoseTheServicePrefixOnceAndBareCodesGo)
{
    const struct {
        std::optional<QString> title;
        std::optional<QString> cleaned;
    } cases[] = {
        {none, none},
        {"Meet \u2013 Weekly sync", "Weekly sync"},
        {"Meet - abc-defg-hij", none},
        {"Google Meet", none},
        {"Meet \u2013 Google Meet", none},
        {"Meet - Meet - Retro", "Meet - Retro"},  // each prefix goes at most once
        {"meet - Retro", "meet - Retro"},         // prefixes are case-sensitive
        {" \t\u00a0Planning\u2003 ", "Planning"},
        {"Planning\n", "Planning\n"},  // line breaks are not trimmed
        {"Meet - ", none},
        {"Design review - 2", "Design review - 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanMeetTitle(c.title), c.cleaned) << c.title.value_or("(none)").toStdString();
}

TEST(MeetCallURL, OnlyAMeetingCodeOnExactlyTheMeetHostOverHttpsIsACall)
{
    const struct {
        QString url;
        std::optional<QString> code;
    } cases[] = {
        {"https://meet.google.com/abc-defg-hij?authuser=0", "abc-defg-hij"},
        {"https://meet.google.com/abc-defg-hij/extra#x", "abc-defg-hij"},
        {"https://meet.google.com/abc-defg-hij#x", "abc-defg-hij"},
        {"https://meet.google.com/abcd-efghi", "abcd-efghi"},
        {"https://meet.google.com:443/abc-defg-hij", "abc-defg-hij"},
        // Host names do not differ by case; a parsed host is compared in its one spelling.
        {"https://MEET.google.com/abc-defg-hij", "abc-defg-hij"},
        {"https://meet.google.com/landing", std::nullopt},
        {"https://meet.google.com/new", std::nullopt},
        {"https://meet.google.com/abcdefghij", std::nullopt},
        {"https://meet.google.com/abc-defg", std::nullopt},
        {"https://meet.google.com/abc-defg-hi1", std::nullopt},
        {"https://meet.google.com/", std::nullopt},
        {"https://meet.google.com", std::nullopt},
        // The host must be the link's host, not text found somewhere in it.
        {"http://meet.google.com/abc-defg-hij", std::nullopt},
        {"https://meet.google.com.example.org/abc-defg-hij", std::nullopt},
        {"https://notmeet.google.com/abc-defg-hij", std::nullopt},
        {"https://example.org/meet.google.com/abc-defg-hij", std::nullopt},
        {"https://example.org/?next=https://meet.google.com/abc-defg-hij", std::nullopt},
        {"https://meet.google.com@example.org/abc-defg-hij", std::nullopt},
        {"https://meet.google.com:8443/abc-defg-hij", std::nullopt},
        {"meet.google.com/abc-defg-hij", std::nullopt},
        {"javascript:meet.google.com/abc-defg-hij", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(callText::meetCallCode(c.url), c.code) << c.url.toStdString();
    }
}
