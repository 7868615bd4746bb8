#pragma once

// The monument of a level in its state of construction: the level's picture cut into the cells of
// its outline, each cell showing the built or the unbuilt picture, with the scaffolding and the
// rubbish heap while work goes on, the small workers busy on the open cells, and the sweep of
// sparks and rolling bricks that clears the scaffolding once the last brick is set. The same
// object draws the small monument behind the board and the large one of the construction screen.

#include "UGAnimotion.h"
#include "UGGraphicsDevice.h"
#include "UGSprite.h"
#include "UGXMLNode.h"
#include "UParticleSystem.h"
#include "UPlayer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// What the monument needs of the game: the levels' configuration, the sounds, the frame rate and
// its pictures. The game implements it over its engine; tests record what is drawn.
class IConstructionHost {
public:
    virtual ~IConstructionHost() = default;
    // The Level element of a level (from 1); null when the campaign has no such level.
    virtual PGXMLNode LevelNode(int level) const = 0;
    virtual TParticleEnv ParticleEnv() const = 0;
    // Frames a second the screen shows now; 0 before it was measured.
    virtual double FramesPerSecond() const = 0;
    virtual void PlaySound(const std::string& name) = 0;
    // The size of frame 0 of a picture; none while the picture is not loaded.
    virtual std::optional<TGPointD> PictureSize(const std::string& name) const = 0;
    // Draws the source rectangle of frame 0 of a picture with its top-left at (x, y), scaled.
    virtual void DrawPicture(const std::string& name, const TGRectD& source, double x, double y, double scale,
                             uint32_t color) = 0;
};

class TConstruction {
public:
    // The sweep's length and the frame rate under which it thins itself.
    static constexpr double CompletionSeconds = 5.0;
    static constexpr double ThinningFramesPerSecond = 20.0;
    // The scaffolding's cut before the sweep reaches it: all of it is drawn.
    static constexpr int UncutScaffold = 1000000;

    TConstruction(IConstructionHost& host, int level);
    ~TConstruction();
    TConstruction(const TConstruction&) = delete;
    TConstruction& operator=(const TConstruction&) = delete;

    // Draws the monument of `level` as `progress` has built it: the tint's RGB with the opacity
    // `alpha` (0..1), the top-left at (x, y), scaled; the scaffolding and the rubbish while the
    // monument is not finished and `drawScaffolds` is set. Remembers where and what it drew.
    void Draw(uint32_t tint, int x, int y, int level, const TPlayerData& progress, double scale, double alpha,
              bool drawScaffolds);
    // How far right of its x the monument of `level` reaches at scale 1: its picture, the
    // scaffolding and the rubbish beside it, of those that are loaded.
    double RightReach(int level) const;
    // The small workers whose place, moved by (x, y), lies strictly inside the rectangle; they are
    // made from the level's SmallWorker elements on the first call.
    void DrawSmallWorkers(int x, int y, TGPointD topLeft, TGPointD bottomRight);
    // Starts the sweep once; nothing while it runs.
    void StartCompletion();
    bool IsCompleting() const;
    // The sweep has run to its end.
    bool Complete() const { return FComplete; }
    // The finished picture of the level drawn last.
    std::string FinalPictureName() const;

    int Level() const { return FLevel; }
    int X() const { return FX; }
    int Y() const { return FY; }
    double Scale() const { return FScale; }
    // The sweep thinned its sparks for a slow machine.
    bool Thinned() const { return FThinned; }
    // Rows of the scaffolding still drawn during the sweep.
    int ScaffoldCut() const { return FScaffoldCut; }

    static std::string BuiltPictureName(int level);
    static std::string UnbuiltPictureName(int level);
    static std::string ScaffoldsPictureName(int cellSize);
    static constexpr const char* TrashPicture = "ui/constructionscreen/Trash";
    static constexpr const char* CompletionSound = "MarvaneBuild";

private:
    struct TGeometry {
        int CellSize = 0;
        int CurtainsDY = 0;
        int ScaffoldsDX = 0;
        int ScaffoldsDY = 0;
        int TrashDX = 0;
        int TrashDY = 0;
    };
    TGeometry GeometryOf(int level) const;
    void DrawCells(const TGeometry& geometry, const TConstrucionCells& cells, bool finished, uint32_t color);
    void DrawPart(const std::string& picture, const TGRectD& part, double x, double y, uint32_t color);
    void DrawScaffolding(const TGeometry& geometry, uint32_t color);
    void DrawCompleting(const TGeometry& geometry, uint32_t color);
    void ThinForSlowFrames();
    void CreateSmallWorkers();

    struct TSmallWorker {
        double X = 0.0;
        double Y = 0.0;
        std::unique_ptr<TGAnimotion> Animotion;
    };

    IConstructionHost& FHost;
    std::vector<TSmallWorker> FSmallWorkers;
    bool FSmallWorkersCreated = false;
    int FX = 0;
    int FY = 0;
    double FScale = 1.0;
    bool FComplete = false;
    int FLevel;
    int FPlayerLevel = 0;
    bool FCompleting = false;
    std::unique_ptr<TDosatedEmitter> FEmitter;
    bool FThinned = false;
    int FScaffoldCut = UncutScaffold;
};

} // namespace qm
