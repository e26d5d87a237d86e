#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A Claude Code session's log as Claude Code writes it below ~/.claude/projects: in the folder
// named after the session's working folder, "<session id>.jsonl", one JSON object a line,
// appended as the session runs.
class ClaudeCodeLog {
public:
    ClaudeCodeLog(const QString& home, QString sessionID, QString cwd)
        : sessionID_(std::move(sessionID))
        , cwd_(std::move(cwd))
    {
        QString folder = cwd_;
        for (QChar& c : folder) {
            if (!c.isLetterOrNumber() || c.unicode() > 127) c = u'-';
        }
        const QString projects = home + QStringLiteral("/.claude/projects/") + folder;
        QDir().mkpath(projects);
        path_ = projects + u'/' + sessionID_ + QStringLiteral(".jsonl");
    }

    const QString& path() const { return path_; }

    // The person's prompt and the model's answer to it, `context` tokens into the session.
    void exchange(const QString& prompt, const QString& model, qint64 context, const QDateTime& at)
    {
        const QString promptID = QStringLiteral("u-%1").arg(++entries_);
        QJsonObject question = entry(QStringLiteral("user"), promptID, lastID_, at);
        question.insert("message", QJsonObject{{"role", "user"}, {"content", prompt}});
        append(question);
        const QString answerID = QStringLiteral("a-%1").arg(++entries_);
        const QJsonObject usage{{"input_tokens", 3},
                                {"cache_creation_input_tokens", 1200},
                                {"cache_read_input_tokens", context - 1203},
                                {"output_tokens", 240},
                                {"service_tier", "standard"}};
        const QJsonObject message{{"model", model},
                                  {"id", QStringLiteral("msg_%1_%2").arg(sessionID_.left(8)).arg(entries_)},
                                  {"type", "message"},
                                  {"role", "assistant"},
                                  {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "Done."}}}},
                                  {"stop_reason", "end_turn"},
                                  {"stop_sequence", QJsonValue()},
                                  {"usage", usage}};
        QJsonObject answer = entry(QStringLiteral("assistant"), answerID, promptID, at.addMSecs(2400));
        answer.insert("message", message);
        answer.insert("requestId", QStringLiteral("req_%1").arg(entries_));
        append(answer);
        lastID_ = answerID;
    }

private:
    // The members every entry of the session has; `parent` empty for the session's first one.
    QJsonObject entry(const QString& type, const QString& id, const QString& parent, const QDateTime& at) const
    {
        return {{"parentUuid", parent.isEmpty() ? QJsonValue() : QJsonValue(parent)},
                {"isSidechain", false},
                {"userType", "external"},
                {"cwd", cwd_},
                {"sessionId", sessionID_},
                {"version", "2.0.37"},
                {"gitBranch", "main"},
                {"type", type},
                {"uuid", id},
                {"timestamp", at.toUTC().toString(Qt::ISODateWithMs)}};
    }

    void append(const QJsonObject& line)
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    QString sessionID_;
    QString cwd_;
    QString path_;
    QString lastID_;
    int entries_ = 0;
};
