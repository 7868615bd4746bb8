#pragma once

#include "Common/core/sound/SoundTestSupport.h"
#include "UGSDLAudioOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// Music played by the engine through the in-memory mixer, its compressed files opened as the
// sound card's mixer opens them; that mixer's whole decode (SDL's dummy driver) is what a stream
// must sound like.
class CompressedMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string whyNot;
        Card = TGSDLAudioOutput::Open(whyNot, true);
        ASSERT_TRUE(Card) << whyNot;
    }
    // An engine whose one track "Song" is the file `name` holding `bytes`, loaded.
    std::unique_ptr<TSoundRig> Rig(const std::string& name, const std::string& bytes) {
        auto rig =
            std::make_unique<TSoundRig>("<Track Name=\"Song\" Src=\"" + name + "\"/>",
                                        std::vector<std::pair<std::string, std::string>>{{name, bytes}});
        rig->Engine->EchoLoadProblems = false;
        rig->Output.SetStreamOpener(
            [this](const std::filesystem::path& file) { return Card->OpenStream(file); });
        rig->Load();
        return rig;
    }
    std::unique_ptr<TGSDLAudioOutput> Card;
};

} // namespace qm::test
