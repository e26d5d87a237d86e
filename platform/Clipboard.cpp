#include "platform/Clipboard.h"

#include <QMimeData>

void UnavailableClipboard::setContent(QMimeData* content) { delete content; }
