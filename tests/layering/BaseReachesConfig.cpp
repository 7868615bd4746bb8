// Must not compile: the bottom of the engine uses nothing above it.
#include "UGStrings.h"
#include "UGXMLNode.h"
