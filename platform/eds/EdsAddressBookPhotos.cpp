#include "platform/AddressBookPhotos.h"

#include "platform/eds/GLibMainLoop.h"
#include "platform/eds/SourceRegistryLibrary.h"
#include "platform/GioLibrary.h"
#include "platform/NotificationImage.h"
#include "platform/LoadedLibrary.h"

// libebook's headers name struct fields `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libebook/libebook.h>
#pragma pop_macro("signals")

#include <QLoggingCategory>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcAddressBooks, "com.ardwent.halvern.addressbooks")

namespace {

// The longest name looked up, in UTF-16 units: a sender's name, not a document.
constexpr qsizetype kMaxNameLength = 256;

// libebook's functions, loaded with the first lookup rather than with the app: the library and
// what only it brings (the contacts' phone numbers with their protocol buffers, the address
// book server's own back end) take several megabytes that an app whose notifications never
// name a sender should not hold. It stays loaded once it was.
class AddressBookLibrary {
public:
    static const AddressBookLibrary& instance()
    {
        static const AddressBookLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&e_book_client_connect) connect = nullptr;
    decltype(&e_book_client_connect_finish) connectFinish = nullptr;
    decltype(&e_book_client_get_contacts) getContacts = nullptr;
    decltype(&e_book_client_get_contacts_finish) getContactsFinish = nullptr;
    decltype(&e_book_query_field_test) fieldTest = nullptr;
    decltype(&e_book_query_orv) either = nullptr;
    decltype(&e_book_query_to_string) queryText = nullptr;
    decltype(&e_book_query_unref) queryUnref = nullptr;
    decltype(&e_contact_get) contactGet = nullptr;
    decltype(&e_contact_photo_free) photoFree = nullptr;
    decltype(&e_contact_photo_get_inlined) photoInlined = nullptr;
    decltype(&e_contact_photo_get_uri) photoUri = nullptr;

private:
    AddressBookLibrary()
    {
        LoadedLibrary book(QStringLiteral("ebook-1.2"), 21, lcAddressBooks(), "The address book's client library",
                           LoadedLibrary::Missing::inform);
        const auto take = [&book](auto& function, const char* name) { return book.take(function, name); };
        loaded_ = take(connect, "e_book_client_connect") && take(connectFinish, "e_book_client_connect_finish") &&
                  take(getContacts, "e_book_client_get_contacts") &&
                  take(getContactsFinish, "e_book_client_get_contacts_finish") &&
                  take(fieldTest, "e_book_query_field_test") && take(either, "e_book_query_orv") &&
                  take(queryText, "e_book_query_to_string") && take(queryUnref, "e_book_query_unref") &&
                  take(contactGet, "e_contact_get") && take(photoFree, "e_contact_photo_free") &&
                  take(photoInlined, "e_contact_photo_get_inlined") && take(photoUri, "e_contact_photo_get_uri");
    }

    bool loaded_ = false;
};

// Drops a reference to an object of the libraries, which are loaded by then.
void unref(gpointer object) { GioLibrary::get()->object_unref(object); }

// The photo of the first of `contacts` that has one: inlined picture data, or a local file.
// Null when none has one, or that photo is no readable picture (later contacts are not tried).
QImage firstPhoto(GSList* contacts)
{
    const AddressBookLibrary& book = AddressBookLibrary::instance();
    for (GSList* item = contacts; item; item = item->next) {
        auto* photo = static_cast<EContactPhoto*>(book.contactGet(static_cast<EContact*>(item->data), E_CONTACT_PHOTO));
        if (!photo) continue;
        QImage image;
        if (photo->type == E_CONTACT_PHOTO_TYPE_INLINED) {
            gsize length = 0;
            const guchar* data = book.photoInlined(photo, &length);
            if (data && length <= gsize(NotificationImage::kMaxFileBytes))
                image =
                    NotificationImage::fromEncoded(QByteArray(reinterpret_cast<const char*>(data), qsizetype(length)));
        } else if (const char* uri = book.photoUri(photo)) {
            image = NotificationImage::fromFile(QString::fromUtf8(uri));
        }
        book.photoFree(photo);
        return image;
    }
    return {};
}

// The libebook client of the session's address book server: the source registry lists the
// enabled address books, each is opened once and asked for contacts of the name. Every call is
// asynchronous on GLib's default main context, which Qt's event dispatcher runs.
class EdsAddressBookPhotos final : public AddressBookPhotos {
public:
    using AddressBookPhotos::AddressBookPhotos;
    ~EdsAddressBookPhotos() override;

    void lookUp(const QString& name) override;

private:
    // One lookup: a slot per address book, filled as each answers.
    struct Lookup {
        QString name;
        std::vector<std::optional<QImage>> answers;
    };
    struct Call {
        QPointer<EdsAddressBookPhotos> self;
        std::shared_ptr<Lookup> lookup;
        std::size_t book = 0;
    };

    static void registryReady(GObject*, GAsyncResult* result, gpointer data);
    static void clientReady(GObject*, GAsyncResult* result, gpointer data);
    static void contactsReady(GObject* client, GAsyncResult* result, gpointer data);

    void start(const QString& name);
    void query(EBookClient* client, const std::shared_ptr<Lookup>& lookup, std::size_t book);
    void answer(const std::shared_ptr<Lookup>& lookup, std::size_t book, const QImage& photo);
    void finish(const QString& name, const QImage& photo);

    enum class Registry { none, opening, open, failed };
    Registry registryState_ = Registry::none;
    ESourceRegistry* registry_ = nullptr;
    GCancellable* cancellable_ = nullptr;   // made with the registry, once the libraries are loaded
    QHash<QString, EBookClient*> clients_;  // the books opened, by source uid
    QStringList waiting_;                   // names asked for while the registry opens
};

EdsAddressBookPhotos::~EdsAddressBookPhotos()
{
    if (!cancellable_) return;
    GioLibrary::get()->cancellable_cancel(cancellable_);
    unref(cancellable_);
    for (EBookClient* client : std::as_const(clients_)) unref(client);
    if (registry_) unref(registry_);
}

void EdsAddressBookPhotos::finish(const QString& name, const QImage& photo)
{
    // Answered on a later turn, never inside lookUp().
    QMetaObject::invokeMethod(
        this, [this, name, photo] { emit found(name, photo); }, Qt::QueuedConnection);
}

void EdsAddressBookPhotos::lookUp(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength) return finish(name, {});
    switch (registryState_) {
    case Registry::failed: return finish(name, {});
    case Registry::open: return start(name);
    case Registry::opening: waiting_.append(name); return;
    case Registry::none: break;
    }
    if (!GLibMainLoop::runsOnThisThread()) {
        qCWarning(lcAddressBooks) << "GLib's main loop does not run on the GUI thread; address book photos are off";
        registryState_ = Registry::failed;
        return finish(name, {});
    }
    if (!AddressBookLibrary::instance().isLoaded() || !SourceRegistryLibrary::instance().isLoaded() ||
        !GioLibrary::get()) {
        registryState_ = Registry::failed;
        return finish(name, {});
    }
    cancellable_ = GioLibrary::get()->cancellable_new();
    registryState_ = Registry::opening;
    waiting_.append(name);
    SourceRegistryLibrary::instance().e_source_registry_new(cancellable_, registryReady, new Call{this, nullptr, 0});
}

void EdsAddressBookPhotos::registryReady(GObject*, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    ESourceRegistry* registry = SourceRegistryLibrary::instance().e_source_registry_new_finish(result, &error);
    EdsAddressBookPhotos* self = call->self;
    if (!self) {
        if (registry) unref(registry);
        g_clear_error(&error);
        return;
    }
    if (!registry) qCInfo(lcAddressBooks) << "No address book server:" << (error ? error->message : "");
    g_clear_error(&error);
    self->registry_ = registry;
    self->registryState_ = registry ? Registry::open : Registry::failed;
    for (const QString& name : std::exchange(self->waiting_, {})) self->lookUp(name);
}

void EdsAddressBookPhotos::start(const QString& name)
{
    GList* sources =
        SourceRegistryLibrary::instance().e_source_registry_list_enabled(registry_, E_SOURCE_EXTENSION_ADDRESS_BOOK);
    auto lookup = std::make_shared<Lookup>(Lookup{name, std::vector<std::optional<QImage>>(g_list_length(sources))});
    if (lookup->answers.empty()) finish(name, {});
    std::size_t book = 0;
    for (GList* item = sources; item; item = item->next, ++book) {
        auto* source = static_cast<ESource*>(item->data);
        const QString uid = QString::fromUtf8(SourceRegistryLibrary::instance().e_source_get_uid(source));
        if (EBookClient* client = clients_.value(uid)) {
            query(client, lookup, book);
        } else {
            // Not waiting for the book to call itself connected: a local one never does.
            AddressBookLibrary::instance().connect(source, guint32(-1), cancellable_, clientReady,
                                                   new Call{this, lookup, book});
        }
    }
    g_list_free_full(sources, unref);
}

void EdsAddressBookPhotos::clientReady(GObject*, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    EClient* client = AddressBookLibrary::instance().connectFinish(result, &error);
    EdsAddressBookPhotos* self = call->self;
    if (!self || !client) {
        if (self) {
            qCInfo(lcAddressBooks) << "An address book could not be opened:" << (error ? error->message : "");
            self->answer(call->lookup, call->book, {});
        }
        if (client) unref(client);
        g_clear_error(&error);
        return;
    }
    const SourceRegistryLibrary& registry = SourceRegistryLibrary::instance();
    const QString uid = QString::fromUtf8(registry.e_source_get_uid(registry.e_client_get_source(client)));
    EBookClient* book = self->clients_.value(uid);
    if (book) {
        unref(client);  // opened twice by lookups at the same time: the first is kept
    } else {
        book = reinterpret_cast<EBookClient*>(client);
        self->clients_.insert(uid, book);
    }
    self->query(book, call->lookup, call->book);
}

void EdsAddressBookPhotos::query(EBookClient* client, const std::shared_ptr<Lookup>& lookup, std::size_t book)
{
    const AddressBookLibrary& books = AddressBookLibrary::instance();
    const QByteArray name = lookup->name.toUtf8();
    EBookQuery* byName = books.either(books.fieldTest(E_CONTACT_FULL_NAME, E_BOOK_QUERY_IS, name.constData()),
                                      books.fieldTest(E_CONTACT_NICKNAME, E_BOOK_QUERY_IS, name.constData()), nullptr);
    gchar* sexp = books.queryText(byName);
    books.queryUnref(byName);
    books.getContacts(client, sexp, cancellable_, contactsReady, new Call{this, lookup, book});
    g_free(sexp);
}

void EdsAddressBookPhotos::contactsReady(GObject* client, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GSList* contacts = nullptr;
    GError* error = nullptr;
    AddressBookLibrary::instance().getContactsFinish(reinterpret_cast<EBookClient*>(client), result, &contacts, &error);
    g_clear_error(&error);
    if (call->self) call->self->answer(call->lookup, call->book, firstPhoto(contacts));
    g_slist_free_full(contacts, unref);
}

void EdsAddressBookPhotos::answer(const std::shared_ptr<Lookup>& lookup, std::size_t book, const QImage& photo)
{
    lookup->answers[book] = photo;
    if (std::any_of(lookup->answers.begin(), lookup->answers.end(), [](const auto& a) { return !a.has_value(); }))
        return;
    for (const std::optional<QImage>& answer : lookup->answers) {
        if (!answer->isNull()) return finish(lookup->name, *answer);
    }
    finish(lookup->name, {});
}

}  // namespace

std::unique_ptr<AddressBookPhotos> AddressBookPhotos::create() { return std::make_unique<EdsAddressBookPhotos>(); }
