#include "notifications/ContactPhotoProvider.h"

void ContactPhotoProvider::refreshAuthorization() { authorized_ = false; }

QImage ContactPhotoProvider::photo(const QString&) { return {}; }
