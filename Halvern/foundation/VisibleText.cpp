#include "foundation/VisibleText.h"

#include <QStringDecoder>

namespace {

// Characters that draw nothing where they stand, or move what follows them about.
bool hidden(char32_t c)
{
    if (c == U' ') return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: break;
    }
    // The rest of what Unicode calls default-ignorable: fillers and selectors drawn as nothing.
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
           c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when none starts there (a stray or
// missing continuation byte, an overlong form, a surrogate, a code point past U+10FFFF).
qsizetype sequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(at);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    uchar low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// Valid UTF-8 as text, a byte order mark at its start kept as the character it is.
QString decoded(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

}  // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

QString visibleBytes(const QByteArray& bytes, bool oneLine)
{
    QString shown;
    qsizetype start = 0;  // of the valid run under way
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        shown += visibleText(decoded(bytes.mid(start, at - start)), oneLine);
        shown += QStringLiteral("\\x") + QString::number(uint(uchar(bytes[at])), 16).toUpper().rightJustified(2, u'0');
        start = ++at;
    }
    return shown + visibleText(decoded(bytes.mid(start)), oneLine);
}

QList<VisiblePiece> visiblePieces(const QString& text, bool oneLine)
{
    QList<VisiblePiece> pieces;
    const QList<uint> codes = text.toUcs4();
    const auto source = [&codes](qsizetype from, qsizetype count) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()) + from, count);
    };
    for (qsizetype i = 0; i < codes.size();) {
        const char32_t c = codes[i];
        if (c == U'\n') {
            if (!oneLine) {
                pieces.append({QStringLiteral("\n"), QStringLiteral("\n")});
                ++i;
                continue;
            }
            qsizetype run = 1;
            while (i + run < codes.size() && codes[i + run] == U'\n') ++run;
            if (!pieces.isEmpty() && i + run < codes.size())
                pieces.append({QStringLiteral(" \u21B5 "), source(i, run)});
            i += run;
            continue;
        }
        if (c == U'\t') {
            pieces.append({QStringLiteral("\\t"), QStringLiteral("\t")});
            ++i;
            continue;
        }
        if (hidden(c)) {
            qsizetype run = 1;
            while (i + run < codes.size() && codes[i + run] == c) ++run;
            QString escape =
                QStringLiteral("\\u{%1}").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
            if (run > 1) escape += QStringLiteral("\u00D7%1").arg(run);
            pieces.append({escape, source(i, run)});
            i += run;
            continue;
        }
        // A mark stays on the letter before it, never on an escape or a line break.
        const QString character = source(i, 1);
        if (isMark(c) && !pieces.isEmpty() && pieces.last().shown == pieces.last().source &&
            pieces.last().source != u"\n") {
            pieces.last().shown += character;
            pieces.last().source += character;
        } else {
            pieces.append({character, character});
        }
        ++i;
    }
    return pieces;
}

QString visibleText(const QString& text, bool oneLine)
{
    QString shown;
    for (const VisiblePiece& piece : visiblePieces(text, oneLine)) shown += piece.shown;
    return shown;
}
