#include "agents/ClaudeReplies.h"

std::optional<QString> ClaudeReplies::key(const QJsonObject& entry, const QJsonObject& message)
{
    for (const QJsonValue& value : {message.value(QLatin1String("id")), entry.value(QLatin1String("requestId"))}) {
        if (value.isString()) return value.toString();
    }
    return std::nullopt;
}

std::optional<qint64> ClaudeReplies::raise(QHash<QString, qint64>& highest, const QString& key, qint64 output,
                                           qint64 unseen)
{
    const qint64 held = highest.value(key, unseen);
    if (output <= held) return std::nullopt;
    highest.insert(key, output);
    return held;
}
