// Must not compile: what is drawn does not know the engine's root object above it.
#include "UGResManager.h"
#include "UGBaseAppData.h"
