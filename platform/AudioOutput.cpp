#include "platform/AudioOutput.h"
