// Must compile: each folder reaches the folders below it.
#include "UGBaseAppData.h"
#include "UGStrings.h"
#include "UGXMLNode.h"
#include "UGResManager.h"
#include "UGSoundEngine.h"
#include "UParticleSystem.h"
#include "UField.h"
