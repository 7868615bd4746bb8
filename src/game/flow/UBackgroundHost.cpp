/*
 * Answers the background's questions from the shared game data. The level is read anew from the
 * callback on each call.
 */
#include "UBackgroundHost.h"

#include "UGameData.h"

namespace qm {

TBackgroundHost::TBackgroundHost(TGameData& data, std::function<int()> level)
    : FData(data), FLevel(std::move(level)) {}

const IGXMLNode& TBackgroundHost::GameConfig() const {
    return *FData.GameConfig;
}

PGXMLNode TBackgroundHost::CurrentLevelConfig() const {
    return FData.Players->LevelNode(FLevel());
}

} // namespace qm
