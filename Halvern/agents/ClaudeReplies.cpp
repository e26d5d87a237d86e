#include "agents/ClaudeReplies.h"

std::optional<QString> ClaudeReplies::key(const QJsonObject& entry, const QJsonObject& message)
{
    const auto text = [](const QJsonValue& value) {
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    return key(text(message.value(QLatin1String("id"))), text(entry.value(QLatin1String("requestId"))));
}

std::optional<QString> ClaudeReplies::key(std::optional<QString> messageID, std::optional<QString> requestID)
{
    return messageID ? std::move(messageID) : std::move(requestID);
}
