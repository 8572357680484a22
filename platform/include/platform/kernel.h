// Placeholder: filled in by its owner.
#pragma once
#include "platform/wintypes.h"
