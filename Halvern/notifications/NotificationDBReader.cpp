#include "notifications/NotificationDBReader.h"

NotificationDBReader::NotificationDBReader(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void NotificationDBReader::start() { running_ = true; }

void NotificationDBReader::stop() { running_ = false; }
