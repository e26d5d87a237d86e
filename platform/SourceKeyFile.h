#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// A desktop data source's description (a calendar's, an account's), as its key file
// ("<uid>.source") and the source registry give it: groups of "Key=Value" lines under "[Group]"
// headers. Localised keys ("DisplayName[de]") are skipped.
struct SourceKeyFile {
    QHash<QString, QHash<QString, QString>> groups;

    // The file's groups, or nothing when a line is neither a comment, a header nor a key.
    static std::optional<SourceKeyFile> parse(const QByteArray& content);

    QString value(const QString& group, const QString& key) const { return groups.value(group).value(key); }

    QString displayName() const { return value(QStringLiteral("Data Source"), QStringLiteral("DisplayName")); }
    // The account's source uid, empty for none.
    QString parent() const { return value(QStringLiteral("Data Source"), QStringLiteral("Parent")); }
    // False only when the file says so.
    bool isEnabled() const;
    bool isCalendar() const { return groups.contains(QStringLiteral("Calendar")); }
    // The calendar's colour as written ("#rrggbb"); empty when none.
    QString colorName() const { return value(QStringLiteral("Calendar"), QStringLiteral("Color")); }
};
