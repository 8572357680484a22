// The search wizard. It is a property sheet in wizard mode, which this
// build's window system does not offer: the wizard cannot be shown.
#include "adc-local.h"

INT_PTR AdcWizard_Run(AdcDevice*, HWND) { return -1; }
