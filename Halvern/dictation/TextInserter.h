#pragma once

#include <QString>

#include <optional>

// Types text into the focused field of another app. The desktop backend that reaches that field
// is not there yet, so only the empty text counts as inserted.
class TextInserter final {
public:
    // True when the text was empty or has been handed to the focused field.
    bool insert(const QString& text);
    // The name of the app owning the focused editable field; none for this app or no field.
    std::optional<QString> insertionTargetAppName() const;
};
