// Must not compile: the board's code does not know the game's flow above it.
#include "UField.h"
#include "UGameData.h"
