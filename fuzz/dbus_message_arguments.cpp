// A message as the bus passes it on to the notification monitor, in the protocol's wire form:
// its arguments become one GVariant tuple of the message's own signature, and a Notify call's
// then go to the notification reader. libdbus checks the message first, as it does every
// message it reads from the bus.
#include "FuzzInput.h"

#include "platform/NotifyPayload.h"
#include "platform/linux/DBusMessageVariant.h"

#include <dbus/dbus.h>
#include <glib.h>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

namespace {

// A file descriptor anywhere in the values from `iter` on, variants' contents included: the one
// type with no GVariant form here.
bool holdsDescriptor(DBusMessageIter* iter)
{
    for (; dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_INVALID; dbus_message_iter_next(iter)) {
        const int type = dbus_message_iter_get_arg_type(iter);
        if (type == DBUS_TYPE_UNIX_FD) return true;
        if (dbus_type_is_container(type)) {
            DBusMessageIter inner;
            dbus_message_iter_recurse(iter, &inner);
            if (holdsDescriptor(&inner)) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(DBUS_MAXIMUM_MESSAGE_LENGTH)) return 0;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), int(size), &error);
    dbus_error_free(&error);
    if (!message) return 0;
    const QByteArray signature(dbus_message_get_signature(message));
    GVariant* arguments = dbusMessageArguments(message);
    DBusMessageIter values;
    LUMEVA_FUZZ_CHECK(arguments || (dbus_message_iter_init(message, &values) && holdsDescriptor(&values)));
    if (arguments) {
        LUMEVA_FUZZ_CHECK(QByteArray(g_variant_get_type_string(arguments)) == "(" + signature + ")");
        LUMEVA_FUZZ_CHECK(!g_variant_is_floating(arguments));
        const std::optional<PostedNotification> notification = NotifyPayload::decode(arguments);
        LUMEVA_FUZZ_CHECK(!notification || signature == "susssasa{sv}i");
        g_variant_unref(arguments);
    }
    dbus_message_unref(message);
    return 0;
}
