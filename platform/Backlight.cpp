#include "platform/Backlight.h"
