#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <vector>

// The text of the settings file: INI as Qt's settings classes write it ("[General]" for keys
// without a group, "[group]" sections, keys escaped with %XX, values quoted and escaped, lists
// separated by ", ", and "@Variant(…)", "@ByteArray(…)", "@Invalid()" for other values), so that
// files written by earlier versions read the same and files written here read the same there.
//
// Saving keeps the text: the line of a key whose value did not change stays byte for byte (a
// hand-edited value, a comment, an odd spacing), a changed key's line is rewritten in place, a
// removed key's lines go, and a new key joins the end of its section.
//
// One departure from Qt's reader: a quote never runs past the end of its line. A value with an
// opening quote and no closing one (a hand edit gone wrong) ends with its line instead of
// swallowing the lines after it; Qt's writer never puts a line break inside quotes.
class SettingsIni {
public:
    using Values = QMap<QString, QVariant>;

    static SettingsIni parse(const QByteArray& text);

    // False when a line is neither a section, a comment nor "key=value" (or a section lacks
    // its "]"); what could be read is in values() all the same.
    bool parsed() const { return parsed_; }
    const Values& values() const { return values_; }

    // The text holding `values`: the keys in `changed` (and keys missing from `values`) are
    // written anew, every other line stays as read.
    QByteArray withValues(const Values& values, const QSet<QString>& changed) const;

    // One value as it stands after "key=" and back.
    static QVariant readValue(const QByteArray& text);
    static QByteArray writtenValue(const QVariant& value);

private:
    struct Line {
        QByteArray text;  // as read, with its line break
        QString section;  // the section it belongs to; empty for [General]
        QString key;      // the full key of a "key=value" line ("section/key"); else empty
        bool header = false;
    };

    std::vector<Line> lines_;
    Values values_;
    bool parsed_ = true;
};
