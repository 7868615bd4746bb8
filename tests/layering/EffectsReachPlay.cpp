// Must not compile: effects know nothing of the board.
#include "UField.h"
#include "UParticleSystem.h"
