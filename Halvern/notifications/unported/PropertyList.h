#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A property list from outside the app, binary or XML, read through its dictionaries' strings.
// Parsing refuses what could cost without bound: a cycle, and a binary list whose arrays or
// dictionaries are referenced more than once (each such share doubles what a parser builds, so
// a few hundred bytes could ask for gigabytes).
class PropertyList {
public:
    // A dictionary inside a list, valid while the list lives; a missing one reads as empty.
    class Dictionary {
    public:
        // The string under `key`, cut to `maxLength` UTF-16 units; empty when missing or of
        // another type.
        QString string(const char* key, qsizetype maxLength) const;
        // The dictionary under `key`; an empty one when missing or of another type.
        Dictionary dictionary(const char* key) const;

    private:
        friend class PropertyList;
        explicit Dictionary(void* node)
            : node_(node)
        {
        }
        void* node_ = nullptr;
    };

    // The list in `bytes` when it parses and its top level is a dictionary; none otherwise.
    static std::optional<PropertyList> parseDictionary(const QByteArray& bytes);

    Dictionary root() const { return Dictionary(root_.get()); }

    // Whether `bytes`, a binary list, shares an array or dictionary between references, or is
    // too malformed to tell. Lists in other encodings hold no references: false.
    static bool sharesContainers(const QByteArray& bytes);

private:
    explicit PropertyList(std::shared_ptr<void> root)
        : root_(std::move(root))
    {
    }
    std::shared_ptr<void> root_;
};
