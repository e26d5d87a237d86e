// What the text reader and the app say to each other on their pipe, cut into pieces as a pipe
// may deliver it: whole messages come out within the limit, in order, and nothing once the
// stream is malformed.
#include "FuzzInput.h"

#include "textreader/TextReaderWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    constexpr qint64 kLimit = 64;
    // The first byte chooses how many bytes arrive at a time.
    const qsizetype step = bytes.isEmpty() ? 1 : 1 + std::uint8_t(bytes[0]) % 32;
    TextReaderWire::Reader reader(kLimit);
    qint64 framed = 0;
    for (qsizetype at = 1; at < bytes.size(); at += step) {
        reader.append(bytes.mid(at, step));
        while (const auto message = reader.next()) {
            LUMEVA_FUZZ_CHECK(!reader.isMalformed());
            LUMEVA_FUZZ_CHECK(message->body.size() <= kLimit);
            LUMEVA_FUZZ_CHECK(!message->kind.isEmpty() && message->kind.size() <= TextReaderWire::kMaxKindLength);
            framed += TextReaderWire::encode(message->kind, message->body).size();
        }
    }
    LUMEVA_FUZZ_CHECK(framed <= qMax<qsizetype>(0, bytes.size() - 1));
    // What is framed again reads back the same.
    TextReaderWire::Reader again(kLimit);
    again.append(TextReaderWire::encode("text", bytes.left(kLimit)));
    const auto message = again.next();
    LUMEVA_FUZZ_CHECK(message && message->kind == "text" && message->body == bytes.left(kLimit));
    return 0;
}
