#include "platform/linux/GnomeBannersSource.h"

#include "platform/GioLibrary.h"

namespace {

constexpr auto kSchema = "org.gnome.desktop.notifications";
constexpr auto kShowBanners = "show-banners";

// Loaded, once create() has made a source.
const GioLibrary& gio() { return *GioLibrary::get(); }

bool hasBooleanKey(GSettingsSchema* schema, const char* name)
{
    if (!gio().settings_schema_has_key(schema, name)) return false;
    GSettingsSchemaKey* key = gio().settings_schema_get_key(schema, name);
    const bool boolean = g_variant_type_equal(gio().settings_schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN);
    gio().settings_schema_key_unref(key);
    return boolean;
}

}  // namespace

std::unique_ptr<GnomeBannersSource> GnomeBannersSource::create(QObject* parent)
{
    if (!GioLibrary::get()) return nullptr;
    GSettingsSchemaSource* installed = gio().settings_schema_source_get_default();
    if (!installed) return nullptr;
    GSettingsSchema* schema = gio().settings_schema_source_lookup(installed, kSchema, TRUE);
    if (!schema) return nullptr;
    GSettings* settings =
        hasBooleanKey(schema, kShowBanners) ? gio().settings_new_full(schema, nullptr, nullptr) : nullptr;
    gio().settings_schema_unref(schema);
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
    gio().object_unref(settings_);
}

bool GnomeBannersSource::watch()
{
    if (changedHandler_) return true;
    changedHandler_ = gio().connect(settings_, "changed::show-banners", G_CALLBACK(bannersChanged), this);
    // Reading the key also makes the settings backend report its later changes.
    on_ = readOn();
    return true;
}

void GnomeBannersSource::unwatch()
{
    if (!changedHandler_) return;
    gio().signal_handler_disconnect(settings_, changedHandler_);
    changedHandler_ = 0;
}

bool GnomeBannersSource::readOn() const { return !gio().settings_get_boolean(settings_, kShowBanners); }

void GnomeBannersSource::bannersChanged(GSettings*, const char*, void* self)
{
    auto* source = static_cast<GnomeBannersSource*>(self);
    const bool on = source->readOn();
    if (on == source->on_) return;
    source->on_ = on;
    emit source->changed();
}
