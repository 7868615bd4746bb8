// Must compile: each folder reaches the folders below it.
#include "UField.h"
#include "UGBaseAppData.h"
#include "UGResManager.h"
#include "UGSoundEngine.h"
#include "UGStrings.h"
#include "UGXMLNode.h"
#include "UParticleSystem.h"
