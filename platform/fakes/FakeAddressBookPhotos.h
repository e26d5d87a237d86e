#pragma once

#include "platform/AddressBookPhotos.h"

// Address books the test plays: `photos` by name, answered when the test says so.
class FakeAddressBookPhotos final : public AddressBookPhotos {
    Q_OBJECT
public:
    using AddressBookPhotos::AddressBookPhotos;

    QHash<QString, QImage> photos;
    QStringList asked;  // every lookup, in order

    void lookUp(const QString& name) override { asked.append(name); }
    // Answers every lookup asked so far.
    void answer()
    {
        const QStringList names = std::exchange(asked, {});
        for (const QString& name : names) emit found(name, photos.value(name));
    }
};
