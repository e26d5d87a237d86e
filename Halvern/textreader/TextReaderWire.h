#pragma once

#include <QByteArray>

#include <optional>

// The messages between the app and its text reader, both ways: a header line "<kind> <length>"
// ended by a line feed, then <length> bytes of body. The app asks "image" (the image's bytes) or
// "file" (a file's path); the reader answers "text" (the words, UTF-8, empty without words) or
// "unavailable" (no engine or no language data).
namespace TextReaderWire {

struct Message {
    QByteArray kind;
    QByteArray body;
};

// A kind is 1 to kMaxKindLength lower-case letters.
inline constexpr int kMaxKindLength = 16;

QByteArray encode(const QByteArray& kind, const QByteArray& body = {});

// Takes bytes as they arrive and hands out whole messages. A header that is not a kind and a
// length, or a body longer than the limit, is malformed: the reader then refuses everything
// after it, since nothing following can be framed any more.
class Reader {
public:
    explicit Reader(qint64 maxBody)
        : maxBody_(maxBody)
    {
    }

    void append(const QByteArray& bytes);
    // The next whole message, or none while it has not all arrived or once the stream is malformed.
    std::optional<Message> next();
    bool isMalformed() const { return malformed_; }
    // Whether part of a message has arrived.
    bool isPartial() const { return !buffer_.isEmpty() || bodyLength_ >= 0; }
    void clear();

private:
    qint64 maxBody_;
    QByteArray buffer_;
    QByteArray kind_;
    qint64 bodyLength_ = -1;  // the header's length once it was read
    bool malformed_ = false;
};

}  // namespace TextReaderWire
