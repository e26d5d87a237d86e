#pragma once

#include <QImage>
#include <QString>

// The sender's photo from the user's contacts, looked up only while Contacts access is
// granted. This desktop has no contacts store that apps are granted access to: access stays
// refused, no photo is found, and the avatars show the sender's initials.
class ContactPhotoProvider final {
public:
    bool authorized() const { return authorized_; }
    void setAuthorized(bool authorized) { authorized_ = authorized; }
    // Reads the Contacts authorisation again.
    void refreshAuthorization();

    // The contact photo of `name`; a null image when there is none.
    QImage photo(const QString& name);

private:
    bool authorized_ = false;
};
