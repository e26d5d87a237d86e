#include "textreader/TextReaderWire.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

using TextReaderWire::Message;

struct WireCase {
    const char* name;
    QList<QByteArray> chunks;  // as they arrive
    QList<QByteArray> kinds;   // the whole messages read, in order
    QList<QByteArray> bodies;
    bool malformed;
    bool partial;  // part of a message waits for more
};

// What the reader makes of the bytes as they arrive, a few at a time or many at once.
TEST(TextReaderWire, FramesMessagesAndRefusesWhatCannotBeFramed)
{
    const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n\0\n", 10);
    const WireCase cases[] = {
        {"one message", {TextReaderWire::encode("text", "a b\nc")}, {"text"}, {"a b\nc"}, false, false},
        {"an empty body", {TextReaderWire::encode("unavailable")}, {"unavailable"}, {""}, false, false},
        {"binary bytes, in pieces", {"ima", "ge 10", "\n\x89PN", image.mid(3)}, {"image"}, {image}, false, false},
        {"two at once then half of one",
         {TextReaderWire::encode("text", "one") + TextReaderWire::encode("text", "two") + "text 5\nthr"},
         {"text", "text"},
         {"one", "two"},
         false,
         true},
        {"the body's length at the limit",
         {"text 16\n" + QByteArray(16, 'x')},
         {"text"},
         {QByteArray(16, 'x')},
         false,
         false},
        {"a body over the limit", {"text 17\n" + QByteArray(17, 'x')}, {}, {}, true, false},
        {"no length", {"text\n"}, {}, {}, true, false},
        {"a negative length", {"text -1\n"}, {}, {}, true, false},
        {"a length that is not a number", {"text 1x\n"}, {}, {}, true, false},
        {"an upper-case kind", {"Text 1\nx"}, {}, {}, true, false},
        {"no kind", {" 1\nx"}, {}, {}, true, false},
        {"a header that never ends", {QByteArray(64, 'a')}, {}, {}, true, false},
        {"after a malformed one, nothing", {"text x\n", TextReaderWire::encode("text", "ok")}, {}, {}, true, false},
        {"a header still coming", {"text 1"}, {}, {}, false, true},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextReaderWire::Reader reader(16);
        QList<QByteArray> kinds;
        QList<QByteArray> bodies;
        for (const QByteArray& chunk : c.chunks) {
            reader.append(chunk);
            while (const auto message = reader.next()) {
                kinds << message->kind;
                bodies << message->body;
            }
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(bodies, c.bodies);
        EXPECT_EQ(reader.isMalformed(), c.malformed);
        if (!c.malformed) {
            EXPECT_EQ(reader.isPartial(), c.partial);
        }
    }
}

}  // namespace
