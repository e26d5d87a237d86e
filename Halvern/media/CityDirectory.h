#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The cities the weather can be pinned to, read once from the app's city list, and the
// type-ahead search over them.
class CityDirectory {
public:
    struct City {
        QString name;
        QString region;  // the country; may be empty

        QString id() const { return name + QLatin1Char('|') + region; }
        QString display() const { return region.isEmpty() ? name : name + QStringLiteral(", ") + region; }
        bool operator==(const City&) const = default;
    };

    // The list at `path`, read at the first search; a missing or unreadable file is an empty list.
    explicit CityDirectory(QString path);
    // The app's own list among its resources.
    static QString resourcePath();

    // One city a line, "name|region": leading "|" are ignored, the first "|" after the name
    // splits, a line without one has no region; empty lines are skipped, nothing is trimmed.
    static QList<City> parse(const QByteArray& text);
    // Text as the search compares it: decomposed, marks dropped, case folded ("Zürich" -> "zurich").
    static QString fold(const QString& text);

    // Up to `limit` cities whose name holds the query (case and diacritics ignored): those whose
    // name starts with it first, then the others, each group in list order. A query of fewer than
    // two characters (blanks at its ends aside) finds nothing and reads nothing.
    QList<City> search(const QString& query, int limit);
    bool isLoaded() const { return entries_.has_value(); }

private:
    const QList<City>& load();

    QString path_;
    std::optional<QList<City>> entries_;
};
