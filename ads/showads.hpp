// A scene marker for where adverts may be shown; it does nothing at any moment.
#pragma once

#include "platform/core/component.hpp"

class showads : public platform::Component {};
