#pragma once

#include "agents/AgentSource.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The condensed, display-ready state of one coding-agent session. Two statuses are equal only
// when every field is: a status that differs only in its samples or last activity has changed.
struct AgentStatus {
    enum class State { working, waiting, idle };

    // The latest tool call.
    struct Activity {
        QString tool;
        std::optional<QString> detail;
        QDateTime at;
        bool pending = false;  // the call still waits for its result
        friend bool operator==(const Activity&, const Activity&) = default;
    };

    // One of the agent's rate-limit windows.
    struct RateWindow {
        double usedPercent = 0;
        std::optional<int> windowMinutes;
        std::optional<QDateTime> resetsAt;
        friend bool operator==(const RateWindow&, const RateWindow&) = default;
    };

    // The token count as observed at a moment.
    struct TokenSample {
        QDateTime at;
        qint64 total = 0;
        friend bool operator==(const TokenSample&, const TokenSample&) = default;
    };

    AgentSource source = AgentSource::claude;
    std::optional<QString> model;    // display label of the latest model
    std::optional<QString> project;  // last component of the working directory
    std::optional<QString> task;     // one line on what the session is about
    std::optional<qint64> tokens;
    std::optional<int> turns;
    State state = State::idle;
    std::optional<QDateTime> startedAt;  // start of the current stretch of activity
    QDateTime lastActivity;
    std::optional<qint64> contextTokens;
    std::optional<qint64> contextLimit;
    bool endedOnAssistant = false;
    std::optional<RateWindow> ratePrimary;
    std::optional<RateWindow> rateSecondary;
    QList<TokenSample> samples;  // oldest first
    std::optional<Activity> activity;
    std::optional<QString> title;
    std::optional<QString> cwd;
    std::optional<QString> branch;

    friend bool operator==(const AgentStatus&, const AgentStatus&) = default;
};
