#pragma once

// Small helpers that turn a fuzz input into the values the parsers take.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input as text: UTF-8, invalid sequences replaced as Qt does for any outside text.
inline QString text(const std::uint8_t* data, std::size_t size) { return QString::fromUtf8(bytes(data, size)); }

// The input as lines of text, one value per line (empty ones kept).
inline QStringList lines(const std::uint8_t* data, std::size_t size) { return text(data, size).split(u'\n'); }

// A fuzz check: a property that must hold for every input.
#define LUMEVA_FUZZ_CHECK(condition)                                                           \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// Keeps the log quiet while fuzzing; messages cost time and say nothing new.
inline void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// A value of one of the types D-Bus properties arrive in, chosen by `type`, made of `raw`'s
// eight bytes: bool, byte, int32, uint32, int64, double or a string of digits.
inline QVariant variantOf(std::uint8_t type, const std::uint8_t* raw)
{
    quint64 bits = 0;
    std::memcpy(&bits, raw, sizeof bits);
    switch (type % 7) {
    case 0: return QVariant(bool(bits & 1));
    case 1: return QVariant::fromValue(uchar(bits));
    case 2: return QVariant(int(bits));
    case 3: return QVariant(uint(bits));
    case 4: return QVariant(qlonglong(bits));
    case 5: {
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return QVariant(number);
    }
    default: return QVariant(QString::number(bits));
    }
}

// Reads the input as D-Bus property records and hands each to `take(place, key, value)`: a
// record is a byte choosing where the value goes, a byte choosing its key, a type byte and eight
// bytes of value (see variantOf); type 7 makes the value a text of the bytes after the record,
// up to a NUL.
template <typename Take>
void forEachProperty(const std::uint8_t* data, std::size_t size, Take take)
{
    constexpr std::size_t kRecord = 3 + 8;
    std::size_t at = 0;
    while (at + kRecord <= size) {
        const std::uint8_t* record = data + at;
        at += kRecord;
        QVariant value;
        if (record[2] % 8 == 7) {
            const auto* end = static_cast<const std::uint8_t*>(std::memchr(data + at, 0, size - at));
            const std::size_t length = end ? std::size_t(end - (data + at)) : size - at;
            value = text(data + at, length);
            at += length + (end ? 1 : 0);
        } else {
            value = variantOf(record[2], record + 3);
        }
        take(record[0], record[1], value);
    }
}

}  // namespace fuzz

// The target runs with a Qt application, its log quiet: messages cost time and say nothing new.
#define LUMEVA_FUZZ_WITH_QT_APPLICATION()                        \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) \
    {                                                            \
        static QCoreApplication app(*argc, *argv);               \
        fuzz::silenceQtMessages();                               \
        return 0;                                                \
    }
