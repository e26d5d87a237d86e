#pragma once

#include <QLibrary>
#include <QLoggingCategory>

// A C library opened when a feature first needs it rather than with the app, by its soname and
// major version, so that no development package is needed to run. What keeps it from loading
// (the library missing, or a function missing from it) is logged once, under the feature's
// category, naming the library as `what`. Going out of scope leaves the library loaded: its
// functions stay valid for as long as the process runs, unless unload() is called. Header only:
// the helper programs that load a library link nothing else of the platform layer.
class LoadedLibrary {
public:
    // Whether a library missing from this computer is news (a warning) or a feature's ordinary
    // absence (information).
    enum class Missing { warn, inform };

    LoadedLibrary(const QString& soname, int version, const QLoggingCategory& category, const char* what,
                  Missing missing = Missing::warn)
        : library_(soname, version)
        , category_(category)
        , what_(what)
        , open_(library_.load())
    {
        if (open_) return;
        if (missing == Missing::inform) {
            qCInfo(category_).noquote() << what_ << "cannot be loaded:" << library_.errorString();
        } else {
            qCWarning(category_).noquote() << what_ << "cannot be loaded:" << library_.errorString();
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool isOpen() const { return open_; }

    // Points `function` at the library's symbol `name`; false, with a null pointer, when the
    // library is not open or lacks it (the first such symbol logged).
    template <typename Pointer>
    bool take(Pointer& function, const char* name)
    {
        function = open_ ? reinterpret_cast<Pointer>(library_.resolve(name)) : nullptr;
        if (!function && open_) lacks(name);
        return function != nullptr;
    }

    void unload() { library_.unload(); }

private:
    void lacks(const char* name)
    {
        if (toldLack_) return;
        toldLack_ = true;
        qCWarning(category_).noquote() << what_ << "lacks" << name << "which the app needs";
    }

    QLibrary library_;
    const QLoggingCategory& category_;
    const char* what_;
    const bool open_;
    bool toldLack_ = false;
};
