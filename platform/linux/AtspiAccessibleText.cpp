#include "platform/AccessibleText.h"

#include <QCoreApplication>
#include <QLoggingCategory>

// GLib's and Qt's keywords clash: libatspi is included with Qt's "signals" put aside.
#undef signals
#include <atspi/atspi.h>
#define signals Q_SIGNALS

namespace {

Q_LOGGING_CATEGORY(lcAccessibleText, "com.ardwent.halvern.accessibility")

// How much of another program's tree a search for the focused field may visit.
constexpr int kMaxVisited = 3000;
constexpr int kMaxDepth = 40;
constexpr int kMaxChildren = 400;

template <typename T>
struct Unref {
    void operator()(T* object) const
    {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

bool failed(GError*& error)
{
    if (!error) return false;
    g_clear_error(&error);
    return true;
}

QString takeString(gchar* raw)
{
    QString text = raw ? QString::fromUtf8(raw) : QString();
    g_free(raw);
    return text;
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), state);
}

class AtspiAccessibleText final : public AccessibleText {
public:
    AtspiAccessibleText() { atspi_set_timeout(kTimeoutMs, kTimeoutMs * 4); }

    ~AtspiAccessibleText() override { setTracking(false); }

    void setTracking(bool on) override
    {
        if (on == (listener_ != nullptr)) return;
        if (on) {
            heardFocus_ = false;
            searched_ = false;
            listener_ = atspi_event_listener_new(&onFocus, this, nullptr);
            GError* error = nullptr;
            atspi_event_listener_register(listener_, "object:state-changed:focused", &error);
            if (failed(error)) qCInfo(lcAccessibleText) << "focus changes cannot be followed";
        } else {
            GError* error = nullptr;
            atspi_event_listener_deregister(listener_, "object:state-changed:focused", &error);
            failed(error);
            g_object_unref(listener_);
            listener_ = nullptr;
            // The last field named is kept: a phrase finished after dictation stopped still goes
            // there while it holds the focus.
        }
    }

    std::optional<QString> focusedFieldApp() override
    {
        Ref<AtspiAccessible> field = focusedField();
        if (!field) return std::nullopt;
        GError* error = nullptr;
        Ref<AtspiAccessible> app(atspi_accessible_get_application(field.get(), &error));
        if (failed(error) || !app) return std::nullopt;
        QString name = takeString(atspi_accessible_get_name(app.get(), &error)).simplified();
        if (failed(error) || name.isEmpty()) return std::nullopt;
        return name.left(kMaxNameLength);
    }

    bool insert(const QString& text) override
    {
        Ref<AtspiAccessible> field = focusedField();
        if (!field) return false;
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(field.get());
        if (!editable) return false;
        Ref<AtspiEditableText> editableRef(editable);
        Ref<AtspiText> textIface(atspi_accessible_get_text_iface(field.get()));
        GError* error = nullptr;
        gint caret = 0;
        if (textIface) {
            caret = atspi_text_get_caret_offset(textIface.get(), &error);
            if (failed(error)) return false;
            // Typing over a selection replaces it.
            if (atspi_text_get_n_selections(textIface.get(), &error) > 0 && !failed(error)) {
                AtspiRange* range = atspi_text_get_selection(textIface.get(), 0, &error);
                if (!failed(error) && range && range->end_offset > range->start_offset) {
                    atspi_editable_text_delete_text(editable, range->start_offset, range->end_offset, &error);
                    if (!failed(error)) caret = range->start_offset;
                }
                g_free(range);
            }
            failed(error);
        }
        const QByteArray utf8 = text.toUtf8();
        const std::optional<gint> length = lengthFor(field.get(), text, utf8);
        if (!length) return false;
        const gboolean done = atspi_editable_text_insert_text(editable, caret, utf8.constData(), *length, &error);
        return !failed(error) && done;
    }

private:
    // The length of the text as the field's toolkit counts it: Qt in UTF-16 units, GTK in bytes;
    // for another toolkit only plain ASCII, where every count agrees, is put in this way.
    static std::optional<gint> lengthFor(AtspiAccessible* field, const QString& text, const QByteArray& utf8)
    {
        GError* error = nullptr;
        QString toolkit;
        Ref<AtspiAccessible> app(atspi_accessible_get_application(field, &error));
        if (!failed(error) && app) {
            toolkit = takeString(atspi_accessible_get_toolkit_name(app.get(), &error)).toLower();
            if (error) qCInfo(lcAccessibleText) << "toolkit unknown:" << error->message;
            failed(error);
        }
        if (toolkit == QLatin1String("qt")) return gint(text.size());
        if (toolkit.startsWith(QLatin1String("gtk")) || toolkit == QLatin1String("gail")) return gint(utf8.size());
        if (utf8.size() == text.size()) return gint(utf8.size());
        return std::nullopt;
    }

    static void onFocus(AtspiEvent* event, void* self)
    {
        auto* me = static_cast<AtspiAccessibleText*>(self);
        auto* source = static_cast<AtspiAccessible*>(event->source);
        const bool moved = source != nullptr;
        if (moved) {
            me->heardFocus_ = true;
            if (event->detail1) {
                me->focused_ = ref(source);
            } else if (source == me->focused_.get()) {
                me->focused_.reset();  // gone to something that does not say
            }
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
        if (moved && me->onFocusChanged) me->onFocusChanged();
    }

    bool isOurs(AtspiAccessible* object)
    {
        GError* error = nullptr;
        const guint pid = atspi_accessible_get_process_id(object, &error);
        return failed(error) || qint64(pid) == QCoreApplication::applicationPid();
    }

    bool isEditableField(AtspiAccessible* object)
    {
        if (!hasState(object, ATSPI_STATE_FOCUSED) || !hasState(object, ATSPI_STATE_EDITABLE)) return false;
        Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(object));
        return editable != nullptr;
    }

    // The focused editable field of another program: the one focus events named. Without one,
    // the programs' trees are searched, boundedly: while following the focus only until the
    // first focus event (and then once), since the events say where the focus is from then on.
    Ref<AtspiAccessible> focusedField()
    {
        if (focused_ && !isOurs(focused_.get()) && isEditableField(focused_.get())) return ref(focused_.get());
        if (listener_ && (heardFocus_ || searched_)) return {};
        Ref<AtspiAccessible> found = searchDesktop();
        if (listener_) {
            searched_ = true;
            if (found) focused_ = ref(found.get());
        }
        return found;
    }

    static Ref<AtspiAccessible> ref(AtspiAccessible* object)
    {
        return Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(object)));
    }

    Ref<AtspiAccessible> searchDesktop()
    {
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop) return {};
        GError* error = nullptr;
        const gint apps = atspi_accessible_get_child_count(desktop.get(), &error);
        if (failed(error)) return {};
        int visited = 0;
        for (gint i = 0; i < apps && i < kMaxChildren; ++i) {
            Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
            if (failed(error) || !app || isOurs(app.get())) continue;
            if (Ref<AtspiAccessible> found = search(app.get(), 0, visited)) return found;
        }
        return {};
    }

    Ref<AtspiAccessible> search(AtspiAccessible* object, int depth, int& visited)
    {
        if (++visited > kMaxVisited || depth > kMaxDepth) return {};
        if (isEditableField(object)) return ref(object);
        // Only what is on screen can hold the focus.
        if (depth > 0 && !hasState(object, ATSPI_STATE_SHOWING)) return {};
        GError* error = nullptr;
        const gint children = atspi_accessible_get_child_count(object, &error);
        if (failed(error)) return {};
        for (gint i = 0; i < children && i < kMaxChildren; ++i) {
            Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, i, &error));
            if (failed(error) || !child) continue;
            if (Ref<AtspiAccessible> found = search(child.get(), depth + 1, visited)) return found;
            if (visited > kMaxVisited) break;
        }
        return {};
    }

    AtspiEventListener* listener_ = nullptr;
    Ref<AtspiAccessible> focused_;
    bool heardFocus_ = false;  // a focus event came since following began
    bool searched_ = false;    // the one search of this following is done
};

}  // namespace

std::unique_ptr<AccessibleText> AccessibleText::create()
{
    // The accessibility bus is found through the session bus (or named outright).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")) {
        qCInfo(lcAccessibleText) << "no session bus: text is typed as keys";
        return std::make_unique<UnavailableAccessibleText>();
    }
    if (atspi_init() < 0) {
        qCInfo(lcAccessibleText) << "no accessibility bus: text is typed as keys";
        return std::make_unique<UnavailableAccessibleText>();
    }
    return std::make_unique<AtspiAccessibleText>();
}
