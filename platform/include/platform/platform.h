// The platform layer's umbrella header: every service the driver calls on.
#pragma once

#include "platform/wintypes.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/kernel.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/gdi-types.h"
#include "platform/gdi-dc.h"
#include "platform/user.h"
#include "platform/gdi-engine.h"
#include "platform/spooler.h"
#include "platform/security.h"
