// Must not compile: effects know nothing of the board.
#include "UParticleSystem.h"
#include "UField.h"
