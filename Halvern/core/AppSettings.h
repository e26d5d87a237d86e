#pragma once

#include <QObject>

class AppSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
