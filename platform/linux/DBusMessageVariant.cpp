#include "platform/linux/DBusMessageVariant.h"

#include <dbus/dbus.h>
#include <glib.h>

#include <memory>

namespace {

struct DBusFree {
    void operator()(char* text) const { dbus_free(text); }
};

// Drops a value that may still be floating.
void discard(GVariant* value)
{
    if (value) g_variant_unref(g_variant_ref_sink(value));
}

GVariant* valueAt(DBusMessageIter* iter);

// The values from `iter` to the end of its container, added to `builder`; false, and the
// builder cleared, when one has no form.
bool addEach(DBusMessageIter* iter, GVariantBuilder* builder)
{
    for (; dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_INVALID; dbus_message_iter_next(iter)) {
        GVariant* value = valueAt(iter);
        if (!value) {
            g_variant_builder_clear(builder);
            return false;
        }
        g_variant_builder_add_value(builder, value);
    }
    return true;
}

GVariant* arrayAt(DBusMessageIter* iter)
{
    // "a" and the elements' type, which an empty array needs as much as a full one.
    const std::unique_ptr<char, DBusFree> signature(dbus_message_iter_get_signature(iter));
    if (!signature || !g_variant_type_string_is_valid(signature.get())) return nullptr;
    DBusMessageIter elements;
    dbus_message_iter_recurse(iter, &elements);
    if (dbus_message_iter_get_element_type(iter) == DBUS_TYPE_BYTE) {
        const unsigned char* bytes = nullptr;
        int count = 0;
        if (dbus_message_iter_get_arg_type(&elements) == DBUS_TYPE_BYTE) {
            dbus_message_iter_get_fixed_array(&elements, &bytes, &count);
        }
        return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes, gsize(count), 1);
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE(signature.get()));
    return addEach(&elements, &builder) ? g_variant_builder_end(&builder) : nullptr;
}

// A fixed-size value, as libdbus holds it, in GLib's form made by `make`.
template <typename Value, typename Make>
GVariant* basicAt(DBusMessageIter* iter, Make make)
{
    Value value{};
    dbus_message_iter_get_basic(iter, &value);
    return make(value);
}

GVariant* stringAt(DBusMessageIter* iter, int type)
{
    const char* text = nullptr;
    dbus_message_iter_get_basic(iter, &text);
    if (!text) return nullptr;
    // libdbus has checked each against the protocol's rules, which are GLib's; checked again
    // all the same, as GLib refuses what it would not have made.
    switch (type) {
    case DBUS_TYPE_STRING: return g_utf8_validate(text, -1, nullptr) ? g_variant_new_string(text) : nullptr;
    case DBUS_TYPE_OBJECT_PATH: return g_variant_is_object_path(text) ? g_variant_new_object_path(text) : nullptr;
    default: return g_variant_is_signature(text) ? g_variant_new_signature(text) : nullptr;
    }
}

GVariant* valueAt(DBusMessageIter* iter)
{
    const int type = dbus_message_iter_get_arg_type(iter);
    switch (type) {
    case DBUS_TYPE_BYTE: return basicAt<unsigned char>(iter, g_variant_new_byte);
    case DBUS_TYPE_BOOLEAN:
        return basicAt<dbus_bool_t>(iter, [](dbus_bool_t value) { return g_variant_new_boolean(value != 0); });
    case DBUS_TYPE_INT16: return basicAt<dbus_int16_t>(iter, g_variant_new_int16);
    case DBUS_TYPE_UINT16: return basicAt<dbus_uint16_t>(iter, g_variant_new_uint16);
    case DBUS_TYPE_INT32: return basicAt<dbus_int32_t>(iter, g_variant_new_int32);
    case DBUS_TYPE_UINT32: return basicAt<dbus_uint32_t>(iter, g_variant_new_uint32);
    case DBUS_TYPE_INT64: return basicAt<dbus_int64_t>(iter, g_variant_new_int64);
    case DBUS_TYPE_UINT64: return basicAt<dbus_uint64_t>(iter, g_variant_new_uint64);
    case DBUS_TYPE_DOUBLE: return basicAt<double>(iter, g_variant_new_double);
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH:
    case DBUS_TYPE_SIGNATURE: return stringAt(iter, type);
    case DBUS_TYPE_ARRAY: return arrayAt(iter);
    case DBUS_TYPE_STRUCT: {
        DBusMessageIter fields;
        dbus_message_iter_recurse(iter, &fields);
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
        return addEach(&fields, &builder) ? g_variant_builder_end(&builder) : nullptr;
    }
    case DBUS_TYPE_DICT_ENTRY: {
        DBusMessageIter pair;
        dbus_message_iter_recurse(iter, &pair);
        GVariant* key = valueAt(&pair);
        GVariant* value = key && dbus_message_iter_next(&pair) ? valueAt(&pair) : nullptr;
        if (!key || !value || !g_variant_type_is_basic(g_variant_get_type(key))) {
            discard(key);
            discard(value);
            return nullptr;
        }
        return g_variant_new_dict_entry(key, value);
    }
    case DBUS_TYPE_VARIANT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(iter, &inner);
        GVariant* value = valueAt(&inner);
        return value ? g_variant_new_variant(value) : nullptr;
    }
    default:
        // A file descriptor, or a type this libdbus knows and GLib's form does not.
        return nullptr;
    }
}

}  // namespace

GVariant* dbusMessageArguments(DBusMessage* message)
{
    DBusMessageIter arguments;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
    if (dbus_message_iter_init(message, &arguments) && !addEach(&arguments, &builder)) return nullptr;
    return g_variant_ref_sink(g_variant_builder_end(&builder));
}
