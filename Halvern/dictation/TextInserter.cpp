#include "dictation/TextInserter.h"

bool TextInserter::insert(const QString& text) { return text.isEmpty(); }

std::optional<QString> TextInserter::insertionTargetAppName() const { return std::nullopt; }
