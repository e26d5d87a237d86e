#include "agents/AgentPermissionRequest.h"

#include "agents/LastPathComponent.h"

#include <QJsonDocument>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

std::optional<QString> textMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

// The first `count` user-perceived characters of `text`, and whether anything was left over.
std::pair<QString, bool> leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) return {text, false};
        end = next;
    }
    return {text.left(end), end < text.size()};
}

}  // namespace

QString firstLine(const QString& text, int max)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    const QString line = lines.isEmpty() ? text : lines.first();
    const auto [whole, longer] = leadingCharacters(line, max);
    if (!longer) return whole;
    return leadingCharacters(line, max - 1).first + QChar(0x2026);
}

std::optional<AgentPermissionRequest> AgentPermissionRequest::fromRequestFile(const QString& id,
                                                                              const QByteArray& content,
                                                                              const QDateTime& receivedAt)
{
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<QString> tool = textMember(object, "tool_name");
    if (!tool) return std::nullopt;
    return AgentPermissionRequest{id,
                                  textMember(object, "session_id"),
                                  textMember(object, "cwd"),
                                  *tool,
                                  object.value(QLatin1String("tool_input")).toObject(),
                                  receivedAt};
}

std::optional<QString> AgentPermissionRequest::filePath() const
{
    if (tool != QLatin1String("Edit") && tool != QLatin1String("Write") && tool != QLatin1String("NotebookEdit") &&
        tool != QLatin1String("Read"))
        return std::nullopt;
    if (auto path = textMember(input, "file_path")) return path;
    return textMember(input, "notebook_path");
}

std::optional<QString> AgentPermissionRequest::command() const
{
    if (tool != QLatin1String("Bash")) return std::nullopt;
    return textMember(input, "command");
}

std::optional<QString> AgentPermissionRequest::subject() const
{
    if (tool == QLatin1String("WebFetch")) {
        if (auto url = textMember(input, "url")) return url;
    } else if (tool == QLatin1String("WebSearch")) {
        if (auto query = textMember(input, "query")) return query;
    }
    for (auto it = input.constBegin(); it != input.constEnd(); ++it) {
        if (it->isString()) return it->toString();
    }
    return std::nullopt;
}

std::optional<QString> AgentPermissionRequest::detail() const
{
    if (const auto line = command()) return firstLine(*line, detailLength);
    if (const auto path = filePath()) return lastPathComponent(*path);
    if (const auto text = subject()) return firstLine(*text, detailLength);
    return std::nullopt;
}

std::optional<AgentPermissionRequest::Address> AgentPermissionRequest::address() const
{
    if (command() || filePath()) return std::nullopt;
    const std::optional<QString> text = subject();
    if (!text) return std::nullopt;
    const QString written = text->trimmed();
    const QUrl url(written);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return Address{written, url};
}
