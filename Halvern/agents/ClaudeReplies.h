#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// Claude Code writes one reply of the model on several log lines as it streams, each with the
// output count so far. A reply is known by its message's "id", else by the entry's "requestId",
// and counts once, with the highest output count of its lines.
struct ClaudeReplies {
    // The key of the reply an assistant entry (with its "message") belongs to; none when the
    // entry names neither.
    static std::optional<QString> key(const QJsonObject& entry, const QJsonObject& message);
    // The same from the message's id and the entry's request id, each when it is a string.
    static std::optional<QString> key(std::optional<QString> messageID, std::optional<QString> requestID);

    // Keeps the highest output count per reply: stores `output` for `key` in `highest` when it
    // beats the count held so far (`unseen` when none is held) and gives the count it beat;
    // none when it does not beat it.
    template <typename Key>
    static std::optional<qint64> raise(QHash<Key, qint64>& highest, const Key& key, qint64 output, qint64 unseen)
    {
        const qint64 held = highest.value(key, unseen);
        if (output <= held) return std::nullopt;
        highest.insert(key, output);
        return held;
    }
};
