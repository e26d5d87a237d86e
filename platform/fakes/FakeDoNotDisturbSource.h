#pragma once

#include "platform/DoNotDisturbSource.h"
#include "platform/fakes/FakeOnOff.h"

// A switch the test plays.
using FakeDoNotDisturbSource = FakeOnOff<DoNotDisturbSource>;
