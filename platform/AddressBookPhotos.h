#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// The photos of the people in the user's address books, looked up by name. All on the GUI
// thread; a lookup answers later, never inside the call.
class AddressBookPhotos : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Looks for a contact whose full name or nickname is `name`, in every enabled address book;
    // `found` answers once per call.
    virtual void lookUp(const QString& name) = 0;

    // The desktop's address books on the session bus.
    static std::unique_ptr<AddressBookPhotos> create();

signals:
    // The photo of the first contact of that name that has one, in the books' order; null when
    // there is none, or no address book could be read.
    void found(const QString& name, const QImage& photo);
};
