#pragma once

typedef struct DBusMessage DBusMessage;
typedef struct _GVariant GVariant;

// The arguments of a message libdbus received, as one GVariant tuple: the shape GLib's D-Bus
// messages give their bodies, so that one reader serves both. Arrays of bytes are copied in
// one piece. None (null) when an argument has no GVariant form (a file descriptor). The caller
// owns the reference returned.
GVariant* dbusMessageArguments(DBusMessage* message);
