#include "foundation/VisibleText.h"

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

}  // namespace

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
