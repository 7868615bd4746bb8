// Must not compile: what is drawn does not know the engine's root object above it.
#include "UGBaseAppData.h"
#include "UGResManager.h"
