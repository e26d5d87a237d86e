#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

class AddressBookPhotos;

// The sender's photo from the user's address books, cached per name for the process's life,
// misses included. The address books answer later: the first call for a name starts the lookup
// and returns nothing, and `photoFound` tells of the photo once it is known. Without address books
// (none given) access stays refused, no photo is found, and the avatars show the initials.
class ContactPhotoProvider final : public QObject {
    Q_OBJECT
public:
    explicit ContactPhotoProvider(AddressBookPhotos* books = nullptr, QObject* parent = nullptr);
    ~ContactPhotoProvider() override;

    bool authorized() const { return authorized_; }
    void setAuthorized(bool authorized) { authorized_ = authorized; }
    // Reads the access again: granted while there are address books to ask.
    void refreshAuthorization();

    // The contact photo of `name` (trimmed of spaces and tabs) as far as it is known; a null
    // image when there is none, access is refused, or the lookup has not answered yet.
    QImage photo(const QString& name);

signals:
    // A lookup found the photo of `name` (never for a miss).
    void photoFound(const QString& name, const QImage& photo);

private:
    void found(const QString& name, const QImage& photo);

    AddressBookPhotos* books_;
    bool authorized_ = false;
    QHash<QString, QImage> cache_;  // every name looked up, with its photo or a null image
    QSet<QString> asking_;          // names whose lookup has not answered
};
