#include "platform/AccessibleText.h"

#include "platform/LoadedLibrary.h"

#include <QCoreApplication>
#include <QLoggingCategory>

// GLib's and Qt's keywords clash: libatspi is included with Qt's "signals" put aside.
#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

namespace {

Q_LOGGING_CATEGORY(lcAccessibleText, "com.ardwent.halvern.accessibility")

// How much of another program's tree a search for the focused field may visit.
constexpr int kMaxVisited = 3000;
constexpr int kMaxDepth = 40;
constexpr int kMaxChildren = 400;

// libatspi's calls, and the GObject ones its objects are handled with, loaded when dictation first
// puts text in rather than with the app: the library brings GObject and X11 input libraries that
// an app at rest has no use for. GObject's functions come through the same handle, from the
// libraries libatspi itself depends on (GLib, under them, is linked). Loaded once, by whichever thread asks first, and
// kept: the object types it registers with GLib can't be taken back.
class AtspiLibrary {
public:
    static const AtspiLibrary& instance()
    {
        static const AtspiLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&atspi_init) init = nullptr;
    decltype(&atspi_set_timeout) setTimeout = nullptr;
    decltype(&atspi_get_desktop) desktop = nullptr;
    decltype(&atspi_event_get_type) eventType = nullptr;
    decltype(&atspi_event_listener_new) listenerNew = nullptr;
    decltype(&atspi_event_listener_register) listenerRegister = nullptr;
    decltype(&atspi_event_listener_deregister) listenerDeregister = nullptr;
    decltype(&atspi_accessible_get_application) application = nullptr;
    decltype(&atspi_accessible_get_name) name = nullptr;
    decltype(&atspi_accessible_get_toolkit_name) toolkitName = nullptr;
    decltype(&atspi_accessible_get_process_id) processId = nullptr;
    decltype(&atspi_accessible_get_state_set) stateSet = nullptr;
    decltype(&atspi_accessible_get_child_count) childCount = nullptr;
    decltype(&atspi_accessible_get_child_at_index) childAt = nullptr;
    decltype(&atspi_accessible_get_editable_text_iface) editableText = nullptr;
    decltype(&atspi_accessible_get_text_iface) text = nullptr;
    decltype(&atspi_state_set_contains) stateSetContains = nullptr;
    decltype(&atspi_text_get_caret_offset) caretOffset = nullptr;
    decltype(&atspi_text_get_n_selections) selectionCount = nullptr;
    decltype(&atspi_text_get_selection) selection = nullptr;
    decltype(&atspi_editable_text_insert_text) insertText = nullptr;
    decltype(&atspi_editable_text_delete_text) deleteText = nullptr;
    decltype(&g_object_ref) objectRef = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_boxed_free) boxedFree = nullptr;

private:
    AtspiLibrary()
    {
        LoadedLibrary atspi(QStringLiteral("atspi"), 0, lcAccessibleText(), "libatspi", LoadedLibrary::Missing::inform);
        const auto take = [&atspi](auto& function, const char* name) { return atspi.take(function, name); };
        loaded_ =
            take(init, "atspi_init") && take(setTimeout, "atspi_set_timeout") && take(desktop, "atspi_get_desktop") &&
            take(eventType, "atspi_event_get_type") && take(listenerNew, "atspi_event_listener_new") &&
            take(listenerRegister, "atspi_event_listener_register") &&
            take(listenerDeregister, "atspi_event_listener_deregister") &&
            take(application, "atspi_accessible_get_application") && take(name, "atspi_accessible_get_name") &&
            take(toolkitName, "atspi_accessible_get_toolkit_name") &&
            take(processId, "atspi_accessible_get_process_id") && take(stateSet, "atspi_accessible_get_state_set") &&
            take(childCount, "atspi_accessible_get_child_count") &&
            take(childAt, "atspi_accessible_get_child_at_index") &&
            take(editableText, "atspi_accessible_get_editable_text_iface") &&
            take(text, "atspi_accessible_get_text_iface") && take(stateSetContains, "atspi_state_set_contains") &&
            take(caretOffset, "atspi_text_get_caret_offset") && take(selectionCount, "atspi_text_get_n_selections") &&
            take(selection, "atspi_text_get_selection") && take(insertText, "atspi_editable_text_insert_text") &&
            take(deleteText, "atspi_editable_text_delete_text") && take(objectRef, "g_object_ref") &&
            take(objectUnref, "g_object_unref") && take(boxedFree, "g_boxed_free");
    }

    bool loaded_ = false;
};

// Only reached once create() found the library loaded.
const AtspiLibrary& atspi() { return AtspiLibrary::instance(); }

template <typename T>
struct Unref {
    void operator()(T* object) const
    {
        if (object) atspi().objectUnref(object);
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
    Ref<AtspiStateSet> states(atspi().stateSet(object));
    return states && atspi().stateSetContains(states.get(), state);
}

class AtspiAccessibleText final : public AccessibleText {
public:
    AtspiAccessibleText() { atspi().setTimeout(kTimeoutMs, kTimeoutMs * 4); }

    ~AtspiAccessibleText() override { setTracking(false); }

    void setTracking(bool on) override
    {
        if (on == (listener_ != nullptr)) return;
        if (on) {
            heardFocus_ = false;
            searched_ = false;
            listener_ = atspi().listenerNew(&onFocus, this, nullptr);
            GError* error = nullptr;
            atspi().listenerRegister(listener_, "object:state-changed:focused", &error);
            if (failed(error)) qCInfo(lcAccessibleText) << "focus changes cannot be followed";
        } else {
            GError* error = nullptr;
            atspi().listenerDeregister(listener_, "object:state-changed:focused", &error);
            failed(error);
            atspi().objectUnref(listener_);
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
        Ref<AtspiAccessible> app(atspi().application(field.get(), &error));
        if (failed(error) || !app) return std::nullopt;
        QString name = takeString(atspi().name(app.get(), &error)).simplified();
        if (failed(error) || name.isEmpty()) return std::nullopt;
        return name.left(kMaxNameLength);
    }

    bool insert(const QString& text) override
    {
        Ref<AtspiAccessible> field = focusedField();
        if (!field) return false;
        AtspiEditableText* editable = atspi().editableText(field.get());
        if (!editable) return false;
        Ref<AtspiEditableText> editableRef(editable);
        Ref<AtspiText> textIface(atspi().text(field.get()));
        GError* error = nullptr;
        gint caret = 0;
        if (textIface) {
            caret = atspi().caretOffset(textIface.get(), &error);
            if (failed(error)) return false;
            // Typing over a selection replaces it.
            if (atspi().selectionCount(textIface.get(), &error) > 0 && !failed(error)) {
                AtspiRange* range = atspi().selection(textIface.get(), 0, &error);
                if (!failed(error) && range && range->end_offset > range->start_offset) {
                    atspi().deleteText(editable, range->start_offset, range->end_offset, &error);
                    if (!failed(error)) caret = range->start_offset;
                }
                g_free(range);
            }
            failed(error);
        }
        const QByteArray utf8 = text.toUtf8();
        const std::optional<gint> length = lengthFor(field.get(), text, utf8);
        if (!length) return false;
        const gboolean done = atspi().insertText(editable, caret, utf8.constData(), *length, &error);
        return !failed(error) && done;
    }

private:
    // The length of the text as the field's toolkit counts it: Qt in UTF-16 units, GTK in bytes;
    // for another toolkit only plain ASCII, where every count agrees, is put in this way.
    static std::optional<gint> lengthFor(AtspiAccessible* field, const QString& text, const QByteArray& utf8)
    {
        GError* error = nullptr;
        QString toolkit;
        Ref<AtspiAccessible> app(atspi().application(field, &error));
        if (!failed(error) && app) {
            toolkit = takeString(atspi().toolkitName(app.get(), &error)).toLower();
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
        atspi().boxedFree(atspi().eventType(), event);
        if (moved && me->onFocusChanged) me->onFocusChanged();
    }

    bool isOurs(AtspiAccessible* object)
    {
        GError* error = nullptr;
        const guint pid = atspi().processId(object, &error);
        return failed(error) || qint64(pid) == QCoreApplication::applicationPid();
    }

    bool isEditableField(AtspiAccessible* object)
    {
        if (!hasState(object, ATSPI_STATE_FOCUSED) || !hasState(object, ATSPI_STATE_EDITABLE)) return false;
        Ref<AtspiEditableText> editable(atspi().editableText(object));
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
        return Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(atspi().objectRef(object)));
    }

    Ref<AtspiAccessible> searchDesktop()
    {
        Ref<AtspiAccessible> desktop(atspi().desktop(0));
        if (!desktop) return {};
        GError* error = nullptr;
        const gint apps = atspi().childCount(desktop.get(), &error);
        if (failed(error)) return {};
        int visited = 0;
        for (gint i = 0; i < apps && i < kMaxChildren; ++i) {
            Ref<AtspiAccessible> app(atspi().childAt(desktop.get(), i, &error));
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
        const gint children = atspi().childCount(object, &error);
        if (failed(error)) return {};
        for (gint i = 0; i < children && i < kMaxChildren; ++i) {
            Ref<AtspiAccessible> child(atspi().childAt(object, i, &error));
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
    if (!AtspiLibrary::instance().isLoaded()) {
        qCInfo(lcAccessibleText) << "no accessibility library: text is typed as keys";
        return std::make_unique<UnavailableAccessibleText>();
    }
    if (atspi().init() < 0) {
        qCInfo(lcAccessibleText) << "no accessibility bus: text is typed as keys";
        return std::make_unique<UnavailableAccessibleText>();
    }
    return std::make_unique<AtspiAccessibleText>();
}
