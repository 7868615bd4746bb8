// Must not compile: the monument, the sky and the work zone reach the game through their own
// interfaces, never through the game manager above them.
#include "UWorkZone.h"
#include "UGameManager.h"
