// Ogg Vorbis music as the sound card's mixer streams it: any bytes as a file,
// opened, then played and moved about as the game does (see MusicStreamFuzz.h).
#include "FuzzSupport.h"
#include "MusicStreamFuzz.h"
#include "UGOggStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    fuzz::TScratch& scratch = fuzz::TScratch::Instance();
    scratch.Fresh();
    scratch.Write("fuzz.ogg", fuzz::Bytes(data, size));
    fuzz::ReadsOrFails([&] {
        TGOggStream stream(scratch.Path() / "fuzz.ogg", "fuzz.ogg");
        fuzz::PlayAndMoveAbout(stream);
    });
    return 0;
}
