/*
 * Implements sprites cut into fragments, each an atlas rectangle on one texture of a texture pack,
 * and sequences that own an ordered list of sprites. A sprite gets its fragments when made, by
 * tiling its size with the pack's usable texture size; it can also read them from a bundle stream,
 * or get them anew when MoveTo copies its texels out and places them in another pack. SetImage
 * fills the fragments from a colour picture and an optional mask. Drawing turns the requested
 * source rectangle from viewport units into pixels and sends one textured quad for each fragment
 * it touches. Bundles are written and read in the same field order, sprite by sprite inside each
 * sequence.
 */
#include "UGSprite.h"

#include "UGError.h"
#include "UGGraphicsFile.h"
#include "UGSoftRaster.h"
#include "UGStrings.h"
#include "UGTaggedStream.h"
#include "UGTexturePack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

// The vertex layout of textured quads: position, colour, one pair of texture coordinates.
struct TTexturedVertex {
    float X, Y, Z;
    uint32_t Color;
    float U, V;
};
// Three floats, a 32-bit colour and two floats make 24 bytes, the stride passed to
// CommonVertexBuffer in DrawOnAxes; a padded layout would misplace every vertex after the first.
static_assert(sizeof(TTexturedVertex) == 24);

// Stores the rectangle as Top, Left, Right, Bottom, the same order ReadRect and the TGRect brace
// initialiser use, so a bundle round trip keeps every edge in place.
void WriteRect(int32_t* out, const TGRect& rect) {
    out[0] = rect.Top;
    out[1] = rect.Left;
    out[2] = rect.Right;
    out[3] = rect.Bottom;
}

TGRect ReadRect(const int32_t* in) {
    return TGRect{in[0], in[1], in[2], in[3]};
}

// Rounds to the nearest integer, ties to even, as the pixel snapping of source rectangles does.
// Source rectangles come from data (glyph positions of fonts, frames of animations), so a value
// far outside any sprite is held to a range where the cut arithmetic below cannot overflow.
int64_t RoundToEvenPixel(double value) {
    constexpr double Limit = static_cast<double>(int64_t{1} << 52);
    if (!(value > -Limit)) {
        return -(int64_t{1} << 52);
    }
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4; NaN fails the test above and
    // lands on the lower bound like any value at or below -2^52.
    return static_cast<int64_t>(std::nearbyint(std::min(value, Limit)));
}

// A rectangle of sprite pixels, wide enough for any source rectangle.
struct TPixelRect {
    int64_t Top, Left, Right, Bottom;
};

} // namespace

// Places a sprite of width x height pixels into a shared pack; aligned asks for a single fragment
// starting at a fresh texture's corner.
TGSprite::TGSprite(TGGraphicsDevice& device, int width, int height, TGTexturePack& pack, bool aligned)
    : FDevice(device), FWidth(width), FHeight(height), FPack(&pack) {
    CreateFragments(aligned);
}

TGSprite::TGSprite(TGGraphicsDevice& device, int width, int height, int textureWidth, int textureHeight,
                   int format)
    : FDevice(device), FWidth(width), FHeight(height),
      FOwnPack(std::make_unique<TGTexturePack>(device, true, format, textureWidth, textureHeight)) {
    // Set after the member initialisers, because FOwnPack only exists once its initialiser has
    // run.
    FPack = FOwnPack.get();
    CreateFragments(false);
}

// Reads what WriteToBundle writes, in the same order: own-pack flag, the pack itself when present,
// fragment count, nine integers per fragment, then width and height.
TGSprite::TGSprite(TGGraphicsDevice& device, TGTexturePack& pack, TGTaggedReader& reader)
    : FDevice(device), FPack(&pack) {
    if (reader.ReadBoolean()) {
        // The format and sizes given here are placeholders until Read overwrites them from the
        // stream.
        FOwnPack = std::make_unique<TGTexturePack>(device, true, pfA8R8G8B8, 0, 0);
        FOwnPack->Read(reader);
        FPack = FOwnPack.get();
    }
    int32_t count = reader.ReadInteger();
    if (count < 0) {
        throw EGError("TGSprite.Read", Format("invalid fragment count %d", count));
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t values[9];
        reader.ReadRaw(values, sizeof values);
        TGSpriteFragment fragment;
        fragment.SpriteRect = ReadRect(values);
        fragment.AtlasRect = ReadRect(values + 4);
        fragment.TextureIndex = values[8];
        // A fragment must name an existing texture of the pack in use, the sprite's own pack when
        // one was read.
        if (fragment.TextureIndex < 0 || fragment.TextureIndex >= FPack->TextureCount()) {
            // A throwing constructor never runs the destructor, so the textures retained by
            // earlier fragments are given back here by hand.
            ReleaseFragments();
            throw EGError("TGSprite.Read", Format("fragment on texture %d of %d", fragment.TextureIndex,
                                                  FPack->TextureCount()));
        }
        FPack->Retain(fragment.TextureIndex);
        FFragments.push_back(fragment);
    }
    FWidth = reader.ReadInteger();
    FHeight = reader.ReadInteger();
}

TGSprite::~TGSprite() {
    ReleaseFragments();
}

// Hands each fragment's texture back to the pack once per fragment and empties the list; a sprite
// left with no fragments draws nothing.
void TGSprite::ReleaseFragments() {
    for (const TGSpriteFragment& fragment : FFragments) {
        FPack->Release(fragment.TextureIndex);
    }
    FFragments.clear();
}

namespace {

// The texels of a sprite gathered from its pieces, rows packed, in the pack's format.
struct TSpriteTexels {
    int Width = 0;
    int Height = 0;
    int Bytes = 4;
    std::vector<uint8_t> Data;

    uint8_t* At(int x, int y) {
        // Sizes are widened before multiplying so big sprites do not overflow int; with Width 10
        // and 4 bytes, texel (3, 2) starts at (2*10+3)*4 = 92.
        return Data.data() + (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) *
                                 static_cast<size_t>(Bytes);
    }
};

// Writes the piece of the sprite at `part` into the atlas rectangle and its one-texel ring, which
// repeats the piece's edge texels (cut at the texture's edges), as a fresh placement is written.
void WritePiece(IGTexture& texture, const TGRect& atlasRect, const TGRect& part, TSpriteTexels& texels) {
    // The lock covers the atlas rectangle plus a one-texel ring, clipped to the texture; at the
    // texture's edge the ring is simply left out.
    const TGRect locked{std::max(atlasRect.Top - 1, 0), std::max(atlasRect.Left - 1, 0),
                        std::min(atlasRect.Right + 1, texture.Width()),
                        std::min(atlasRect.Bottom + 1, texture.Height())};
    TGLockGuard lock(texture, true, &locked);
    for (int y = locked.Top; y < locked.Bottom; ++y) {
        // Clamping maps ring texels onto the nearest edge texel of the piece: with atlasRect.Top
        // 10 and a piece 4 tall, y 9 reads piece row 0 and y 14 reads row 3.
        const int sy = std::clamp(y - atlasRect.Top, 0, part.Height() - 1) + part.Top;
        uint8_t* row = lock.Locked.Bits + static_cast<ptrdiff_t>(y - locked.Top) * lock.Locked.Pitch;
        for (int x = locked.Left; x < locked.Right; ++x) {
            const int sx = std::clamp(x - atlasRect.Left, 0, part.Width() - 1) + part.Left;
            std::memcpy(row + static_cast<ptrdiff_t>(x - locked.Left) * texels.Bytes, texels.At(sx, sy),
                        static_cast<size_t>(texels.Bytes));
        }
    }
}

} // namespace

// The texels with any alpha, grown by one texel on each side within the sprite; a sprite clear
// everywhere keeps its top-left texel, so that it still has a place to draw from.
TGRect VisibleArea(TSpriteTexels& texels, int format) {
    const auto visible = [&](int x, int y) {
        const uint8_t* texel = texels.At(x, y);
        switch (format) {
        case pfA8R8G8B8:
            // Per format, the test reads the byte holding the alpha: all of byte 3, the high
            // nibble of byte 1, or the top bit of byte 1; formats without alpha count every texel
            // as visible.
            return texel[3] != 0;
        case pfA4R4G4B4:
            return (texel[1] & 0xF0) != 0;
        case pfA1R5G5B5:
            return (texel[1] & 0x80) != 0;
        default:
            return true;
        }
    };
    // Starts inverted (Top and Left at the far edge, Right and Bottom at -1) so the first visible
    // texel sets every side; Right and Bottom hold inclusive maxima until the return.
    TGRect area{texels.Height, texels.Width, -1, -1};
    for (int y = 0; y < texels.Height; ++y) {
        for (int x = 0; x < texels.Width; ++x) {
            if (visible(x, y)) {
                area.Left = std::min(area.Left, x);
                area.Right = std::max(area.Right, x);
                area.Top = std::min(area.Top, y);
                area.Bottom = std::max(area.Bottom, y);
            }
        }
    }
    if (area.Right < 0) {
        return TGRect{0, 0, 1, 1};
    }
    // Visible texels x 3..5 and y 2..4 in a 10x8 sprite give Top 1, Left 2, Right 7, Bottom 6:
    // exclusive bounds with one texel of ring on each side.
    return TGRect{std::max(area.Top - 1, 0), std::max(area.Left - 1, 0),
                  std::min(area.Right + 2, texels.Width), std::min(area.Bottom + 2, texels.Height)};
}

// Leaves the sprite untouched if it owns its pack, is already in the target pack, or the two packs
// differ in format or render-target flag, since texels are copied byte for byte.
void TGSprite::MoveTo(TGTexturePack& pack, TGPlacement placement) {
    if (FOwnPack || &pack == FPack || pack.Format() != FPack->Format() ||
        pack.IsRenderTarget() != FPack->IsRenderTarget()) {
        return;
    }
    TSpriteTexels texels{FWidth, FHeight, BytesPerPixel(FPack->Format()), {}};
    texels.Data.resize(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) *
                       static_cast<size_t>(texels.Bytes));
    // Gathers every fragment's texels back into one buffer of the whole sprite, row by row from
    // the locked atlas rectangle.
    for (const TGSpriteFragment& fragment : FFragments) {
        IGTexture& texture = *FPack->Texture(fragment.TextureIndex);
        TGLockGuard lock(texture, false, &fragment.AtlasRect);
        const size_t rowBytes =
            static_cast<size_t>(fragment.SpriteRect.Width()) * static_cast<size_t>(texels.Bytes);
        for (int y = 0; y < fragment.SpriteRect.Height(); ++y) {
            std::memcpy(texels.At(fragment.SpriteRect.Left, fragment.SpriteRect.Top + y),
                        lock.Locked.Bits + static_cast<ptrdiff_t>(y) * lock.Locked.Pitch, rowBytes);
        }
    }
    // The old placements must be given back before FPack changes, because ReleaseFragments
    // releases through FPack.
    ReleaseFragments();
    FPack = &pack;
    if (placement == TGPlacement::TrimClearMargins) {
        // A trimmed sprite keeps fragments only over its visible area; DrawOnAxes skips source
        // parts that meet no fragment, so the clear margins are simply not drawn.
        CreateFragmentsOver(VisibleArea(texels, FPack->Format()), false);
    } else {
        CreateFragments(false);
    }
    for (const TGSpriteFragment& fragment : FFragments) {
        WritePiece(*FPack->Texture(fragment.TextureIndex), fragment.AtlasRect, fragment.SpriteRect, texels);
    }
}

void TGSprite::WriteToBundle(TGTaggedWriter& writer) const {
    writer.WriteBoolean(FOwnPack != nullptr);
    if (FOwnPack) {
        FOwnPack->Write(writer);
    }
    // Only a sprite's own pack is written whole; fragments of a shared pack store just their
    // texture index, which stays valid only when read against the same pack.
    writer.WriteInteger(static_cast<int32_t>(FFragments.size()));
    for (const TGSpriteFragment& fragment : FFragments) {
        int32_t values[9];
        WriteRect(values, fragment.SpriteRect);
        WriteRect(values + 4, fragment.AtlasRect);
        values[8] = fragment.TextureIndex;
        writer.WriteRaw(values, sizeof values);
    }
    writer.WriteInteger(FWidth);
    writer.WriteInteger(FHeight);
}

// Rejects empty or negative sizes here, because the tiling below divides (size - 1) by the
// fragment size and would make no valid fragment.
void TGSprite::CreateFragments(bool aligned) {
    if (FWidth <= 0 || FHeight <= 0) {
        throw EGError("TGSprite.CreateFragments", Format("Invalid sprite size %dx%d", FWidth, FHeight));
    }
    CreateFragmentsOver(TGRect{0, 0, FWidth, FHeight}, aligned);
}

void TGSprite::CreateFragmentsOver(const TGRect& area, bool aligned) {
    int usableWidth = FPack->UsableWidth();
    int usableHeight = FPack->UsableHeight();
    int fragmentWidth = usableWidth;
    int fragmentHeight = usableHeight;
    if (aligned) {
        // An aligned sprite takes exactly one fragment of its full size, so it has to fit within a
        // texture's usable area.
        if (FWidth > usableWidth || FHeight > usableHeight) {
            throw EGError("TGSprite.CreateFragments", "Sprite too large");
        }
        fragmentWidth = FWidth;
        fragmentHeight = FHeight;
    }
    // Rounds up: an area 300 wide with 256 usable gives (299 / 256) + 1 = 2 columns, the second
    // covering 256..300.
    int columns = (area.Width() - 1) / fragmentWidth + 1;
    int rows = (area.Height() - 1) / fragmentHeight + 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            TGSpriteFragment fragment;
            fragment.SpriteRect.Left = area.Left + column * fragmentWidth;
            fragment.SpriteRect.Top = area.Top + row * fragmentHeight;
            // The last row and column are cut at the area's edge, so every fragment lies inside
            // the area.
            fragment.SpriteRect.Right = std::min(area.Right, fragment.SpriteRect.Left + fragmentWidth);
            fragment.SpriteRect.Bottom = std::min(area.Bottom, fragment.SpriteRect.Top + fragmentHeight);
            TGPackPlacement placement =
                FPack->NewRect(fragment.SpriteRect.Width(), fragment.SpriteRect.Height(), aligned);
            fragment.AtlasRect = placement.Rect;
            fragment.TextureIndex = placement.TextureIndex;
            FFragments.push_back(fragment);
        }
    }
}

// Both pictures must match the sprite's size exactly; the mask is optional and leaves alphaView
// empty when absent.
void TGSprite::SetImage(const TGImage24& color, const TGImage24* alpha) {
    if (color.Width != FWidth || color.Height != FHeight) {
        throw EGError("TGSprite.SetImage", Format("a %dx%d picture for a %dx%d sprite", color.Width,
                                                  color.Height, FWidth, FHeight));
    }
    TGBgrFrameView colorView{color.Width, color.Height, color.Pixels.data()};
    TGBgrFrameView alphaView;
    if (alpha) {
        if (alpha->Width != FWidth || alpha->Height != FHeight) {
            throw EGError("TGSprite.SetImage", Format("a %dx%d mask for a %dx%d sprite", alpha->Width,
                                                      alpha->Height, FWidth, FHeight));
        }
        alphaView = {alpha->Width, alpha->Height, alpha->Pixels.data()};
    }
    TGSoftwareSurface source = ComposeFrame(colorView, alphaView);
    for (const TGSpriteFragment& fragment : FFragments) {
        WriteFragment(FPack->Texture(fragment.TextureIndex), fragment.AtlasRect, source, fragment.SpriteRect);
    }
}

// Only a sprite with exactly one fragment has a single texture to name, for example an aligned
// sprite or one that fits a texture; any other count throws.
int TGSprite::GetTextureMap() const {
    if (FFragments.size() != 1) {
        throw EGError::Failed("TGSprite.GetTextureMap");
    }
    return FFragments[0].TextureIndex;
}

TGRect TGSprite::GetTextureMapRect() const {
    if (FFragments.size() != 1) {
        throw EGError::Failed("TGSprite.GetTextureMapRect");
    }
    return FFragments[0].AtlasRect;
}

double TGSprite::Width() const {
    // Pixels over viewport scale: a 200-pixel sprite at scale 2 measures 100 units, the units
    // every draw call and source rectangle use.
    return FWidth / FDevice.ViewportScale();
}

double TGSprite::Height() const {
    return FHeight / FDevice.ViewportScale();
}

TGRectD TGSprite::WholeSource() const {
    return TGRectD{0.0, 0.0, Width(), Height()};
}

void TGSprite::DrawAt(uint32_t color, uint8_t blendMode, double x, double y) const {
    DrawEx({0.0, 0.0}, {1.0, 1.0}, x, y, 0.0, WholeSource(), color, blendMode);
}

void TGSprite::DrawPart(const TGRectD& source, uint32_t color, double x, double y, uint8_t blendMode) const {
    DrawEx({0.0, 0.0}, {1.0, 1.0}, x, y, 0.0, source, color, blendMode);
}

void TGSprite::DrawTransformed(TGPointD pivot, TGPointD scale, double x, double y, double angle,
                               uint32_t color, uint8_t blendMode) const {
    DrawEx(pivot, scale, x, y, angle, WholeSource(), color, blendMode);
}

void TGSprite::DrawEx(TGPointD pivot, TGPointD scale, double x, double y, double angle, const TGRectD& source,
                      uint32_t color, uint8_t blendMode) const {
    // A colour whose top byte (alpha) is zero would draw fully transparent, so nothing is sent.
    if ((color >> 24) == 0) {
        return;
    }
    TGPointD p{x, y};
    TGPointD u{scale.X, 0.0};
    TGPointD v{0.0, scale.Y};
    if (std::fabs(angle) > 0.0001) {
        double c = std::cos(angle);
        double s = std::sin(angle);
        double dx = x - pivot.X;
        double dy = y - pivot.Y;
        // The position is turned around the pivot, while the scaled axes turn about the sprite's
        // own origin; at angle pi/2 with scale (2, 1), u becomes (0, 2) and v becomes (-1, 0).
        p = {pivot.X + dx * c - dy * s, pivot.Y + dx * s + dy * c};
        // Each axis keeps its own scale while turning, so a stretched sprite turns as a whole.
        u = {scale.X * c, scale.X * s};
        v = {-scale.Y * s, scale.Y * c};
    }
    DrawOnAxes(p, u, v, &source, color, blendMode);
}

void TGSprite::DrawOnAxes(TGPointD p, TGPointD u, TGPointD v, const TGRectD* source, uint32_t color,
                          uint8_t blendMode) const {
    if ((color >> 24) == 0) {
        return;
    }
    const double scale = FDevice.ViewportScale();
    TGRectD whole = WholeSource();
    const TGRectD& src = source ? *source : whole;
    // The source rectangle moves from units to pixels here; a source beyond the sprite's edges
    // just meets no fragment on that side.
    TPixelRect sourcePixels{RoundToEvenPixel(src.Top * scale), RoundToEvenPixel(src.Left * scale),
                            RoundToEvenPixel(src.Right * scale), RoundToEvenPixel(src.Bottom * scale)};
    for (const TGSpriteFragment& fragment : FFragments) {
        const double textureWidth = FPack->PageWidth(fragment.TextureIndex);
        const double textureHeight = FPack->PageHeight(fragment.TextureIndex);
        TPixelRect inside{std::max<int64_t>(sourcePixels.Top, fragment.SpriteRect.Top),
                          std::max<int64_t>(sourcePixels.Left, fragment.SpriteRect.Left),
                          std::min<int64_t>(sourcePixels.Right, fragment.SpriteRect.Right),
                          std::min<int64_t>(sourcePixels.Bottom, fragment.SpriteRect.Bottom)};
        // A fragment the source does not reach gets no quad.
        if (inside.Left >= inside.Right || inside.Top >= inside.Bottom) {
            continue;
        }
        // Within the fragment now, so the cut fits the sprite's own coordinates.
        TGRect cut{static_cast<int32_t>(inside.Top), static_cast<int32_t>(inside.Left),
                   static_cast<int32_t>(inside.Right), static_cast<int32_t>(inside.Bottom)};
        auto corner = [&](double a, double b, double tu, double tv) {
            // a and b are pixel offsets from the source's top-left along the axes u and v;
            // dividing by the scale brings them back to units, and the half-pixel shift lines
            // texels up with pixel centres.
            return TTexturedVertex{static_cast<float>(p.X + (a * u.X + b * v.X - 0.5) / scale),
                                   static_cast<float>(p.Y + (a * u.Y + b * v.Y - 0.5) / scale),
                                   0.0f,
                                   color,
                                   static_cast<float>(tu),
                                   static_cast<float>(tv)};
        };
        auto a0 = static_cast<double>(cut.Left - sourcePixels.Left);
        auto a1 = static_cast<double>(cut.Right - sourcePixels.Left);
        auto b0 = static_cast<double>(cut.Top - sourcePixels.Top);
        auto b1 = static_cast<double>(cut.Bottom - sourcePixels.Top);
        // Texture coordinates follow the cut's place inside the fragment: SpriteRect.Left 256,
        // AtlasRect.Left 0, cut.Left 300 on a 512-wide texture give u0 = 44 / 512.
        double u0 = (fragment.AtlasRect.Left + cut.Left - fragment.SpriteRect.Left) / textureWidth;
        double u1 = u0 + cut.Width() / textureWidth;
        double v0 = (fragment.AtlasRect.Top + cut.Top - fragment.SpriteRect.Top) / textureHeight;
        double v1 = v0 + cut.Height() / textureHeight;

        TGStateGuard guard(FDevice);
        PGVertexBuffer buffer = FDevice.CommonVertexBuffer(vfXYZDiffuseTex1, 4, sizeof(TTexturedVertex));
        auto* vertices = reinterpret_cast<TTexturedVertex*>(buffer->Lock(4, true));
        // Bottom-left, bottom-right, top-left, top-right: the strip order that DrawStrip(2) draws
        // as two triangles covering the quad.
        vertices[0] = corner(a0, b1, u0, v1);
        vertices[1] = corner(a1, b1, u1, v1);
        vertices[2] = corner(a0, b0, u0, v0);
        vertices[3] = corner(a1, b0, u1, v0);
        buffer->Unlock();
        FDevice.State.VertexBuffer = buffer;
        FDevice.State.BlendMode = static_cast<TGBlendMode>(blendMode);
        FDevice.State.Stages[0].Texture = FPack->Texture(fragment.TextureIndex);
        // Pure white leaves the texture as it is; any other colour is multiplied into the texels.
        FDevice.State.Stages[0].ColorOp = color == 0xFFFFFFFFu ? coTexture : coModulate;
        FDevice.DrawStrip(2);
    }
}

TGSequence::TGSequence(std::string name) : FName(std::move(name)) {}

// Reads the name, the sprite count, then each sprite against the same pack; if a sprite throws,
// the sprites already read are freed with FSprites.
TGSequence::TGSequence(TGGraphicsDevice& device, TGTexturePack& pack, TGTaggedReader& reader) {
    FName = reader.ReadString();
    int32_t count = reader.ReadInteger();
    if (count < 0) {
        throw EGError("TGSequence.Read", Format("invalid sprite count %d in \"%s\"", count, FName.c_str()));
    }
    for (int32_t i = 0; i < count; ++i) {
        FSprites.push_back(std::make_unique<TGSprite>(device, pack, reader));
    }
}

TGSequence::~TGSequence() = default;

void TGSequence::WriteToBundle(TGTaggedWriter& writer) const {
    writer.WriteString(FName);
    writer.WriteInteger(static_cast<int32_t>(FSprites.size()));
    for (const auto& sprite : FSprites) {
        sprite->WriteToBundle(writer);
    }
}

void TGSequence::Add(std::unique_ptr<TGSprite> sprite) {
    FSprites.push_back(std::move(sprite));
}

TGSprite& TGSequence::GetSprite(int index) const {
    if (index < 0 || index >= Count()) {
        throw EGError("TGSequence.GetSprite", Format("SeqId: %s, SpriteIdx: %d", FName.c_str(), index));
    }
    return *FSprites[static_cast<size_t>(index)];
}

// A sequence's size is its first sprite's size in units; an empty sequence has none and throws.
double TGSequence::GetWidth() const {
    if (FSprites.empty()) {
        throw EGError::Failed("TGSequence.GetWidth");
    }
    return FSprites[0]->Width();
}

double TGSequence::GetHeight() const {
    if (FSprites.empty()) {
        throw EGError::Failed("TGSequence.GetHeight");
    }
    return FSprites[0]->Height();
}

} // namespace qm
