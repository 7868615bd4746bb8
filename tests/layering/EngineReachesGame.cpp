// Must not compile: the engine knows nothing of the game.
#include "UGGameForm.h"
#include "UGameData.h"
