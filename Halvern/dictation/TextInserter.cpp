#include "dictation/TextInserter.h"

#include "platform/AccessibleText.h"
#include "platform/TextTyping.h"

TextInserter::TextInserter() = default;

TextInserter::TextInserter(std::unique_ptr<TextTyping> typing, std::unique_ptr<AccessibleText> accessible)
    : typing_(std::move(typing))
{
    adopt(accessible ? std::move(accessible) : std::make_unique<UnavailableAccessibleText>());
}

void TextInserter::setBackends(std::unique_ptr<TextTyping> typing, std::unique_ptr<AccessibleText> accessible)
{
    typing_ = std::move(typing);
    adopt(std::move(accessible));
}

void TextInserter::adopt(std::unique_ptr<AccessibleText> accessible)
{
    accessible_ = std::move(accessible);
    fieldApp_.reset();
    if (!accessible_) return;
    accessible_->onFocusChanged = [this] { fieldApp_.reset(); };
    if (following_) accessible_->setTracking(true);
}

void TextInserter::setFollowingFocus(bool on)
{
    following_ = on;
    fieldApp_.reset();
    if (on || accessible_) accessible().setTracking(on);
}

AccessibleText& TextInserter::accessible()
{
    if (!accessible_) adopt(AccessibleText::create());
    return *accessible_;
}

TextInserter::~TextInserter() = default;

TextTyping& TextInserter::typing()
{
    // The X connection is made at the first phrase, not with the app.
    if (!typing_) typing_ = TextTyping::create();
    return *typing_;
}

QString TextInserter::sanitized(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) continue;
        clean.append(unit);
    }
    return clean;
}

QStringList TextInserter::chunks(const QString& text, int units)
{
    QStringList pieces;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype length = std::min<qsizetype>(units, text.size() - at);
        if (length > 1 && at + length < text.size() && text.at(at + length - 1).isHighSurrogate()) --length;
        pieces.append(text.mid(at, length));
        at += length;
    }
    return pieces;
}

bool TextInserter::insert(const QString& text)
{
    const QString clean = sanitized(text);
    if (clean.isEmpty()) return true;
    if (accessible().insert(clean)) return true;
    TextTyping& keys = typing();
    if (!keys.isAvailable()) return false;
    for (const QString& piece : chunks(clean)) {
        if (!keys.type(piece)) return false;
    }
    return true;
}

std::optional<QString> TextInserter::fieldApp()
{
    if (fieldApp_) return *fieldApp_;
    std::optional<QString> app = accessible().focusedFieldApp();
    // Without focus events nothing would say when the answer goes stale.
    if (following_) fieldApp_ = app;
    return app;
}

std::optional<QString> TextInserter::insertionTargetAppName()
{
    if (std::optional<QString> app = fieldApp()) return app;
    return focusedAppName ? focusedAppName() : std::nullopt;
}
