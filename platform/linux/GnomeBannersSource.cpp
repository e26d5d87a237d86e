#include "platform/linux/GnomeBannersSource.h"

#include "platform/linux/Gio.h"

namespace {

constexpr auto kSchema = "org.gnome.desktop.notifications";
constexpr auto kShowBanners = "show-banners";

bool hasBooleanKey(GSettingsSchema* schema, const char* name)
{
    if (!g_settings_schema_has_key(schema, name)) return false;
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, name);
    const bool boolean = g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN);
    g_settings_schema_key_unref(key);
    return boolean;
}

}  // namespace

std::unique_ptr<GnomeBannersSource> GnomeBannersSource::create(QObject* parent)
{
    GSettingsSchemaSource* installed = g_settings_schema_source_get_default();
    if (!installed) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(installed, kSchema, TRUE);
    if (!schema) return nullptr;
    GSettings* settings = hasBooleanKey(schema, kShowBanners) ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
    g_settings_schema_unref(schema);
    if (!settings) return nullptr;
    return std::unique_ptr<GnomeBannersSource>(new GnomeBannersSource(settings, parent));
}

GnomeBannersSource::GnomeBannersSource(GSettings* settings, QObject* parent)
    : DoNotDisturbSource(parent)
    , settings_(settings)
{
}

GnomeBannersSource::~GnomeBannersSource()
{
    unwatch();
    g_object_unref(settings_);
}

bool GnomeBannersSource::watch()
{
    if (changedHandler_) return true;
    changedHandler_ = g_signal_connect(settings_, "changed::show-banners", G_CALLBACK(bannersChanged), this);
    // Reading the key also makes the settings backend report its later changes.
    on_ = readOn();
    return true;
}

void GnomeBannersSource::unwatch()
{
    if (!changedHandler_) return;
    g_signal_handler_disconnect(settings_, changedHandler_);
    changedHandler_ = 0;
}

bool GnomeBannersSource::readOn() const { return !g_settings_get_boolean(settings_, kShowBanners); }

void GnomeBannersSource::bannersChanged(GSettings*, const char*, void* self)
{
    auto* source = static_cast<GnomeBannersSource*>(self);
    const bool on = source->readOn();
    if (on == source->on_) return;
    source->on_ = on;
    emit source->changed();
}
