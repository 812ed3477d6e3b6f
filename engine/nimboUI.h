// nimboUI: the UI engine the program's windows host their pages in. This
// header is the engine's public face to the program.
#pragma once

struct NimboVM;
// One script engine (one per UI thread).
typedef NimboVM* HVM;
