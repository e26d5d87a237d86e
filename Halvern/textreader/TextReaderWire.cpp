#include "textreader/TextReaderWire.h"

#include <algorithm>

namespace TextReaderWire {

namespace {

// "<kind> <length>": the longest kind, a space and a length of up to 12 digits.
constexpr int kMaxHeaderLength = kMaxKindLength + 1 + 12;

bool isKind(const QByteArray& kind)
{
    return !kind.isEmpty() && kind.size() <= kMaxKindLength &&
           std::all_of(kind.begin(), kind.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

QByteArray encode(const QByteArray& kind, const QByteArray& body)
{
    return kind + ' ' + QByteArray::number(body.size()) + '\n' + body;
}

void Reader::append(const QByteArray& bytes)
{
    if (!malformed_) buffer_.append(bytes);
}

std::optional<Message> Reader::next()
{
    if (malformed_) return std::nullopt;
    if (bodyLength_ < 0) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            if (buffer_.size() > kMaxHeaderLength) malformed_ = true;
            return std::nullopt;
        }
        const QByteArray header = buffer_.left(end);
        const qsizetype space = header.indexOf(' ');
        const QByteArray digits = space < 0 ? QByteArray() : header.mid(space + 1);
        bool isNumber = !digits.isEmpty() && digits.size() <= 12 &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 length = isNumber ? digits.toLongLong(&isNumber) : -1;
        if (end > kMaxHeaderLength || !isKind(header.left(space)) || !isNumber || length > maxBody_) {
            malformed_ = true;
            buffer_.clear();
            return std::nullopt;
        }
        kind_ = header.left(space);
        bodyLength_ = length;
        buffer_.remove(0, end + 1);
    }
    if (buffer_.size() < bodyLength_) return std::nullopt;
    Message message{kind_, buffer_.left(bodyLength_)};
    buffer_.remove(0, bodyLength_);
    bodyLength_ = -1;
    kind_.clear();
    return message;
}

void Reader::clear()
{
    buffer_.clear();
    kind_.clear();
    bodyLength_ = -1;
    malformed_ = false;
}

}  // namespace TextReaderWire
