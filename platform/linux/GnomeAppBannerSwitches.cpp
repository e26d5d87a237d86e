#include "platform/linux/GnomeAppBannerSwitches.h"

#include "platform/DesktopNames.h"
#include "platform/GioLibrary.h"

#include <QRegularExpression>

namespace {

constexpr auto kListSchema = "org.gnome.desktop.notifications";
constexpr auto kAppSchema = "org.gnome.desktop.notifications.application";
constexpr auto kChildren = "application-children";
constexpr auto kShowBanners = "show-banners";

// Loaded, once create() has made the switches.
const GioLibrary& gio() { return *GioLibrary::get(); }

GSettingsSchema* lookUp(const char* id, const char* key)
{
    GSettingsSchemaSource* installed = gio().settings_schema_source_get_default();
    GSettingsSchema* schema = installed ? gio().settings_schema_source_lookup(installed, id, TRUE) : nullptr;
    if (schema && !gio().settings_schema_has_key(schema, key)) {
        gio().settings_schema_unref(schema);
        return nullptr;
    }
    return schema;
}

}  // namespace

std::unique_ptr<AppBannerSwitches> AppBannerSwitches::create(QObject* parent)
{
    // Other desktops may install GNOME's schemas without reading them.
    if (!currentDesktopNames(qgetenv("XDG_CURRENT_DESKTOP"), "GNOME")) return nullptr;
    return GnomeAppBannerSwitches::create(parent);
}

std::unique_ptr<GnomeAppBannerSwitches> GnomeAppBannerSwitches::create(QObject* parent)
{
    if (!GioLibrary::get()) return nullptr;
    GSettingsSchema* list = lookUp(kListSchema, kChildren);
    GSettingsSchema* app = list ? lookUp(kAppSchema, kShowBanners) : nullptr;
    if (!app) {
        if (list) gio().settings_schema_unref(list);
        return nullptr;
    }
    GSettings* settings = gio().settings_new_full(list, nullptr, nullptr);
    gio().settings_schema_unref(list);
    return std::unique_ptr<GnomeAppBannerSwitches>(new GnomeAppBannerSwitches(settings, app, parent));
}

GnomeAppBannerSwitches::GnomeAppBannerSwitches(GSettings* list, GSettingsSchema* appSchema, QObject* parent)
    : AppBannerSwitches(parent)
    , list_(list)
    , appSchema_(appSchema)
{
    changedHandler_ = gio().connect(list_, "changed::application-children", G_CALLBACK(listChanged), this);
    // Reading the key also makes the settings backend report its later changes.
    apps();
}

GnomeAppBannerSwitches::~GnomeAppBannerSwitches()
{
    gio().signal_handler_disconnect(list_, changedHandler_);
    gio().object_unref(list_);
    gio().settings_schema_unref(appSchema_);
}

QStringList GnomeAppBannerSwitches::apps() const
{
    QStringList apps;
    gchar** children = gio().settings_get_strv(list_, kChildren);
    for (gchar** child = children; child && *child; ++child) apps << QString::fromUtf8(*child);
    g_strfreev(children);
    return apps;
}

std::optional<bool> GnomeAppBannerSwitches::showsBanners(const QString& app) const
{
    GSettings* settings = appSettings(app);
    if (!settings) return std::nullopt;
    GVariant* value = gio().settings_get_user_value(settings, kShowBanners);
    std::optional<bool> shows;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) shows = g_variant_get_boolean(value);
    if (value) g_variant_unref(value);
    gio().object_unref(settings);
    return shows;
}

void GnomeAppBannerSwitches::setShowsBanners(const QString& app, std::optional<bool> shows)
{
    GSettings* settings = appSettings(app);
    if (!settings) return;
    if (shows) {
        gio().settings_set_boolean(settings, kShowBanners, *shows);
    } else {
        gio().settings_reset(settings, kShowBanners);
    }
    gio().object_unref(settings);
}

GSettings* GnomeAppBannerSwitches::appSettings(const QString& app) const
{
    // A path's pieces are letters, digits, dashes and underscores; GSettings ends the process on
    // an invalid one.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!valid.match(app).hasMatch()) return nullptr;
    const QByteArray path = "/org/gnome/desktop/notifications/application/" + app.toUtf8() + '/';
    return gio().settings_new_full(appSchema_, nullptr, path.constData());
}

void GnomeAppBannerSwitches::listChanged(GSettings*, const char*, void* self)
{
    emit static_cast<GnomeAppBannerSwitches*>(self)->appsChanged();
}
