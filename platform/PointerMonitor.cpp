#include "platform/PointerMonitor.h"

std::unique_ptr<PointerMonitor> PointerMonitor::create() { return std::make_unique<UnavailablePointerMonitor>(); }
