#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One open permission request of the coding agent, as its hook dropped it in the request
// folder. Requests are the same request exactly when their ids agree.
struct AgentPermissionRequest {
    QString id;  // the request file's name without ".request.json"
    std::optional<QString> sessionID;
    std::optional<QString> cwd;
    QString tool;       // for example "Bash"
    QJsonObject input;  // the tool's arguments
    QDateTime receivedAt;

    // Reads a request file's content: a JSON object with a "tool_name" string; none otherwise.
    static std::optional<AgentPermissionRequest> fromRequestFile(const QString& id, const QByteArray& content,
                                                                 const QDateTime& receivedAt);

    // One short line on what the tool will touch (a command, a file name, an address...);
    // none when the input holds no text at all.
    std::optional<QString> detail() const;

    friend bool operator==(const AgentPermissionRequest& a, const AgentPermissionRequest& b) { return a.id == b.id; }
};

// The first non-empty line of `text`, cut to at most `max` characters with a trailing "…".
QString firstLine(const QString& text, int max);
