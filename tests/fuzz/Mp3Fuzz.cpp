// MPEG audio music (MP3 and the older layers) as the sound card's mixer streams it: any bytes as a file,
// opened, then played and moved about as the game does (see MusicStreamFuzz.h).
#include "FuzzSupport.h"
#include "MusicStreamFuzz.h"
#include "UGMp3Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    fuzz::TScratch& scratch = fuzz::TScratch::Instance();
    scratch.Fresh();
    scratch.Write("fuzz.mp3", fuzz::Bytes(data, size));
    fuzz::ReadsOrFails([&] {
        TGMp3Stream stream(scratch.Path() / "fuzz.mp3", "fuzz.mp3");
        fuzz::PlayAndMoveAbout(stream);
    });
    return 0;
}
