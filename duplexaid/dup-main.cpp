// duplexaid's entry: the argument text of its command line to the program.
#include "dup.h"

int main() { return dup_Main(GetModuleHandleW(nullptr), dup_ArgumentText(GetCommandLineW())); }
