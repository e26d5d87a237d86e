#pragma once

#include <QObject>

// A published int for subscription tests.
class ProbeValue : public QObject {
    Q_OBJECT
public:
    int value() const { return value_; }
    void setValue(int value)
    {
        value_ = value;
        emit valueChanged(value);
    }
signals:
    void valueChanged(int value);

private:
    int value_ = 0;
};
