#pragma once

// Small helpers that turn a fuzz input into the values the parsers take.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

}  // namespace fuzz
