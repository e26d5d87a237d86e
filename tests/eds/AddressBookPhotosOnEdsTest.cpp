// Senders' photos from the desktop's real address book server: contacts written through the
// server's client library, as an address book program writes them.

#include "EdsTestServer.h"

#include "platform/AddressBookPhotos.h"

#pragma push_macro("signals")
#undef signals
#include <libebook/libebook.h>
#pragma pop_macro("signals")

#include <QBuffer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

QByteArray png(Qt::GlobalColor color)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds a contact to the server's own address book; its photo inlined when given.
bool addContact(const char* fullName, const char* nickname, const QByteArray& photo)
{
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, nullptr);
    if (!registry) return false;
    ESource* source = e_source_registry_ref_builtin_address_book(registry);
    EClient* client = source ? e_book_client_connect_sync(source, guint32(-1), nullptr, nullptr) : nullptr;
    bool added = false;
    if (client) {
        EContact* contact = e_contact_new();
        e_contact_set(contact, E_CONTACT_FULL_NAME, fullName);
        if (nickname) e_contact_set(contact, E_CONTACT_NICKNAME, nickname);
        if (!photo.isEmpty()) {
            EContactPhoto* picture = e_contact_photo_new();
            e_contact_photo_set_inlined(picture, reinterpret_cast<const guchar*>(photo.constData()),
                                        gsize(photo.size()));
            e_contact_photo_set_mime_type(picture, "image/png");
            e_contact_set(contact, E_CONTACT_PHOTO, picture);
            e_contact_photo_free(picture);
        }
        added = e_book_client_add_contact_sync(E_BOOK_CLIENT(client), contact, E_BOOK_OPERATION_FLAG_NONE, nullptr,
                                               nullptr, nullptr);
        g_object_unref(contact);
        g_object_unref(client);
    }
    if (source) g_object_unref(source);
    g_object_unref(registry);
    return added;
}

}  // namespace

TEST(AddressBookPhotosOnEds, ASendersPhotoIsFoundByFullNameOrNickname)
{
    if (const auto failure = EdsTestServer::shared().failure())
        GTEST_SKIP() << "No address book server to test against: " << failure->toStdString();
    ASSERT_TRUE(addContact("Ann Example", "Annie", png(Qt::red)));
    ASSERT_TRUE(addContact("Bob Nophoto", nullptr, {}));

    const std::unique_ptr<AddressBookPhotos> books = AddressBookPhotos::create();
    QSignalSpy found(books.get(), &AddressBookPhotos::found);
    const auto lookUp = [&](const QString& name) {
        found.clear();
        books->lookUp(name);
        EXPECT_EQ(found.count(), 0) << "answered later, not inside the call";
        EXPECT_TRUE(found.wait(kWaitMs)) << name.toStdString();
        EXPECT_EQ(found.value(0).value(0).toString(), name);
        return found.value(0).value(1).value<QImage>();
    };
    const QImage ann = lookUp("Ann Example");
    ASSERT_FALSE(ann.isNull());
    EXPECT_EQ(QColor(ann.pixel(16, 16)), QColor(Qt::red));
    EXPECT_FALSE(lookUp("Annie").isNull()) << "by nickname";
    EXPECT_TRUE(lookUp("Bob Nophoto").isNull()) << "a contact without a photo";
    EXPECT_TRUE(lookUp("Nobody Known").isNull());
}
