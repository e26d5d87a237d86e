#include "notifications/ContactPhotoProvider.h"

#include "platform/AddressBookPhotos.h"

#include <QObject>

ContactPhotoProvider::ContactPhotoProvider(AddressBookPhotos* books, QObject* parent)
    : QObject(parent)
    , books_(books)
{
    if (books_)
        QObject::connect(books_, &AddressBookPhotos::found, books_,
                         [this](const QString& name, const QImage& photo) { found(name, photo); });
}

ContactPhotoProvider::~ContactPhotoProvider()
{
    if (books_) QObject::disconnect(books_, &AddressBookPhotos::found, books_, nullptr);
}

void ContactPhotoProvider::refreshAuthorization() { authorized_ = books_ != nullptr; }

QImage ContactPhotoProvider::photo(const QString& name)
{
    QString key = name;
    while (!key.isEmpty() && (key.front() == u' ' || key.front() == u'\t')) key.remove(0, 1);
    while (!key.isEmpty() && (key.back() == u' ' || key.back() == u'\t')) key.chop(1);
    if (!authorized_ || key.isEmpty() || !books_) return {};
    if (const auto cached = cache_.constFind(key); cached != cache_.cend()) return *cached;
    if (!asking_.contains(key)) {
        asking_.insert(key);
        books_->lookUp(key);
    }
    return {};
}

void ContactPhotoProvider::found(const QString& name, const QImage& photo)
{
    if (!asking_.remove(name)) return;
    cache_.insert(name, photo);
    if (!photo.isNull()) emit photoFound(name, photo);
}
