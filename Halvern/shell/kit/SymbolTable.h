#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// A glyph of the Material Design icon font standing in for a system symbol name.
struct SymbolGlyph {
    QStringView iconName;  // the icon's name in the font's own catalogue
    char32_t codePoint = 0;

    bool operator==(const SymbolGlyph&) const = default;
};

// The system symbol names the app draws, each with the icon font's glyph that stands in for it.
namespace SymbolTable {

struct Entry {
    QStringView symbol;
    SymbolGlyph glyph;
};

// Every symbol name the app uses.
std::span<const Entry> entries();

// The glyph for a symbol name, or nothing for a name the table does not know.
std::optional<SymbolGlyph> find(QStringView symbol);
// The glyph for a symbol name; an unknown name gets the fallback, a plain circle.
SymbolGlyph glyph(QStringView symbol);
SymbolGlyph fallback();

// Where the icon font lives.
QString fontFile();

}  // namespace SymbolTable
