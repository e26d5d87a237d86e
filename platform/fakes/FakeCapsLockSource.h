#pragma once

#include "platform/CapsLockSource.h"
#include "platform/fakes/FakeOnOff.h"

// A keyboard the test plays.
using FakeCapsLockSource = FakeOnOff<CapsLockSource>;
