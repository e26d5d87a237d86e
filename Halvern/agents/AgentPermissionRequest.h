#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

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

    // One short line (at most `detailLength` characters) on what the tool will touch (a command,
    // a file name, an address...); none when the input holds no text at all.
    std::optional<QString> detail() const;
    static constexpr int detailLength = 72;

    // The file a file tool (Edit, Write, NotebookEdit, Read) works on: its "file_path", else its
    // "notebook_path"; none for other tools.
    std::optional<QString> filePath() const;
    // The command line of a "Bash" request; none for other tools.
    std::optional<QString> command() const;
    // The web address a request will open: the text detail() starts from, when that is one
    // address with a host (a WebFetch's "url", or another tool's). `text` is the address as
    // written, `url` as read: its host is the one asked, whatever the text looks like.
    struct Address {
        QString text;
        QUrl url;
    };
    std::optional<Address> address() const;

    friend bool operator==(const AgentPermissionRequest& a, const AgentPermissionRequest& b) { return a.id == b.id; }

private:
    // The text of a tool that is neither a command nor a file tool that detail() shows a line of.
    std::optional<QString> subject() const;
};

// The first non-empty line of `text`, cut to at most `max` characters with a trailing "…".
QString firstLine(const QString& text, int max);
