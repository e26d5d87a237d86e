#pragma once

#include <QLibrary>

// Points `function` at the symbol `name` of a library loaded at run time; false, and a null
// pointer, when the library lacks it.
template <typename Pointer>
bool resolveInto(QLibrary& library, Pointer& function, const char* name)
{
    function = reinterpret_cast<Pointer>(library.resolve(name));
    return function != nullptr;
}
