/*
 * Tests sprites built on a texture pack. A sprite is cut into fragments, and each fragment takes a
 * rectangle on a pack page. SetImage copies a 24-bit colour image, with an optional alpha image,
 * into those rectangles and surrounds each with a one-texel ring that repeats its edge. Draw calls
 * write four-vertex quads into the device's shared vertex buffer, and a null render backend
 * records state calls and counts draws. The fixture gives each test an 800 x 600 device at scale
 * 1, plus helpers that read texels back and view the last quad. Later tests move sprites between
 * packs, trim clear margins, and write a pack and a sequence to a tagged stream and read them back
 * in that order.
 */
#include "UGSprite.h"
#include "UGError.h"
#include "UGGraphicsFile.h"
#include "UGNullRenderBackend.h"
#include "UGTaggedStream.h"
#include "UGTexturePack.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Matches the vfXYZDiffuseTex1 layout of position, packed colour and one coordinate pair: 24
// bytes, the stride Vertices passes.
struct Vertex {
    float X, Y, Z;
    uint32_t Color;
    float U, V;
};

class SpriteTest : public ::testing::Test {
protected:
    // The third argument scales pixels to drawing units; SizesAreInDrawingUnits sets 2.0 and sees
    // a 100-pixel sprite become 50 units wide.
    void SetUp() override { device.SetMode(800, 600, 1.0); }

    // A picture of one colour (BGR) with a magenta square in its top-left 2 x 2 pixels.
    static TGImage24 Picture(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
        TGImage24 image(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = image.At(x, y);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                if (x < 2 && y < 2) {
                    // The colour-key pixels; the tests expect them to reach the atlas with alpha
                    // 0.
                    SetMagenta(p);
                }
            }
        }
        return image;
    }
    // Locks the whole texture (null rect), steps y rows by Pitch and x texels by 4 bytes, so it
    // reads correctly only for 32-bit formats; memcpy avoids an unaligned load.
    uint32_t Texel(TGTexturePack& pack, int index, int x, int y) {
        TGLockedRect locked = pack.Texture(index)->Lock(nullptr, false);
        uint32_t value;
        std::memcpy(&value, locked.Bits + y * locked.Pitch + x * 4, 4);
        pack.Texture(index)->Unlock();
        return value;
    }
    const Vertex* Vertices() {
        // Asks for the same buffer the draw calls fill, with 4 vertices of stride 24, so the
        // result holds the last quad drawn; the tests keep the pointer and read it again after
        // later draws.
        return reinterpret_cast<const Vertex*>(device.CommonVertexBuffer(vfXYZDiffuseTex1, 4, 24)->Data());
    }

    TGNullRenderBackend backend;
    TGManualTickSource ticks;
    // Declared after backend and ticks because members are built in declaration order and the
    // device takes both as constructor arguments.
    TGGraphicsDevice device{backend, nullptr, ticks, nullptr};
};

// A 256 page leaves 254 usable texels after the ring, so 300 columns split into 0..254 and
// 254..300; TGRect braces read top, left, right, bottom.
TEST_F(SpriteTest, LargeSpritesAreCutIntoTextureSizedFragments) {
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSprite wide(device, 300, 100, pack, false);
    ASSERT_EQ(wide.FragmentCount(), 2);
    EXPECT_EQ(wide.Fragment(0).SpriteRect, (TGRect{0, 0, 254, 100}));
    EXPECT_EQ(wide.Fragment(1).SpriteRect, (TGRect{0, 254, 300, 100}));
    // A sprite of two fragments has no single texture to report, so this throws.
    EXPECT_THROW(wide.GetTextureMap(), EGError);
    try {
        // An aligned sprite must fit one page whole; 300 is over the 254 usable, so construction
        // throws with the message below.
        TGSprite aligned(device, 300, 100, pack, true);
        FAIL() << "accepted";
    } catch (const EGError& error) {
        EXPECT_STREQ(error.what(), "TGSprite.CreateFragments: Sprite too large");
    }
    int textures = pack.TextureCount();
    TGSprite aligned(device, 40, 40, pack, true);
    // The expected index is the texture count taken just before, which is the index a newly opened
    // texture gets.
    EXPECT_EQ(aligned.GetTextureMap(), textures) << "an aligned sprite opens a texture of its own";
    // Starts at 1,1 because the ring takes the first row and column of the page.
    EXPECT_EQ(aligned.GetTextureMapRect(), (TGRect{1, 1, 41, 41}));
}

TEST_F(SpriteTest, ImagesReachTheAtlasWithTheColourKeyTransparentAndARepeatedEdge) {
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSprite sprite(device, 8, 4, pack, false);
    TGImage24 color = Picture(8, 4, 0x30, 0x20, 0x10);
    TGImage24 alpha(8, 4);
    std::fill(alpha.Pixels.begin(), alpha.Pixels.end(), 0x80);
    sprite.SetImage(color, &alpha);
    TGRect at = sprite.GetTextureMapRect();
    int index = sprite.GetTextureMap();
    // The alpha image gives 0x80 and the BGR bytes 0x30, 0x20, 0x10 give R 0x10, G 0x20, B 0x30,
    // so the packed ARGB is 0x80102030.
    EXPECT_EQ(Texel(pack, index, at.Left + 5, at.Top + 2), 0x80102030u);
    EXPECT_EQ(Texel(pack, index, at.Left, at.Top) >> 24, 0u) << "magenta stays transparent";
    // at.Right is the column just past the image, where the ring copies image column 7 of the last
    // row.
    EXPECT_EQ(Texel(pack, index, at.Right, at.Bottom - 1), 0x80102030u) << "the ring repeats the edge";
    TGImage24 wrongSize(4, 4);
    // SetImage needs the image to be the sprite's 8 x 4; a 4 x 4 one throws.
    EXPECT_THROW(sprite.SetImage(wrongSize, nullptr), EGError);
}

// DrawAt writes the quad bottom-left, bottom-right, top-left, top-right, shifted half a pixel up
// and left, with texture coordinates taken from the atlas rectangle over the page size.
TEST_F(SpriteTest, QuadsFollowTheHalfPixelConventionInStripOrder) {
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSprite sprite(device, 64, 32, pack, false);
    sprite.DrawAt(0xFFFFFFFF, bmDefault, 10, 20);
    const Vertex* v = Vertices();
    // For 64 x 32 at (10, 20): x runs 10..74 and y 20..52, and minus 0.5 gives 9.5, 73.5, 19.5 and
    // 51.5.
    EXPECT_FLOAT_EQ(v[0].X, 9.5f); // bottom-left
    EXPECT_FLOAT_EQ(v[0].Y, 51.5f);
    EXPECT_FLOAT_EQ(v[1].X, 73.5f); // bottom-right
    EXPECT_FLOAT_EQ(v[2].Y, 19.5f); // top-left
    EXPECT_FLOAT_EQ(v[3].X, 73.5f); // top-right
    EXPECT_FLOAT_EQ(v[3].Y, 19.5f);
    // The atlas rectangle spans columns 1..65 on a 256 page, giving U from 1/256 to 65/256.
    EXPECT_FLOAT_EQ(v[2].U, 1.0f / 256);
    EXPECT_FLOAT_EQ(v[3].U, 65.0f / 256);
    // rfind with position 0 is a prefix test: the last call recorded must not be a stage 0 texture
    // setting.
    EXPECT_EQ(backend.Calls.back().rfind("stage 0 texture", 0), std::string::npos) << "the state was popped";

    // A quarter turn clockwise about the top-left corner: the sprite's x axis points down.
    sprite.DrawTransformed({10, 20}, {1, 1}, 10, 20, std::acos(0.0), 0xFFFFFFFF, bmDefault);
    EXPECT_NEAR(v[3].X, 10 - 0.5 / 1.0 + 0.0, 1e-4); // top-right corner (64, 0) turns to (10, 84)
    EXPECT_NEAR(v[3].Y, 20 + 64 - 0.5, 1e-4);
}

// A page fitted to what it holds is a shorter texture: texture coordinates must follow its own
// height, and the texels must come along.
TEST_F(SpriteTest, ASpriteOnAPageFittedToItsContentDrawsTheSameTexels) {
    // The image is 32 rows, plus 2 for the ring, rounded up to a step of 4, which gives a page
    // height of 36.
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSprite sprite(device, 64, 32, pack, false);
    sprite.SetImage(Picture(64, 32, 0x30, 0x20, 0x10), nullptr);
    pack.FitPagesToContent();
    const int index = sprite.GetTextureMap();
    ASSERT_EQ(pack.PageHeight(index), 36) << "32 rows, the ring and the spacing, in steps of 4";
    EXPECT_EQ(pack.Texture(index)->Height(), 36);
    // Page texel (6, 3) is sprite pixel (5, 2), outside the magenta 2 x 2 corner, so its alpha is
    // 0xFF.
    EXPECT_EQ(Texel(pack, index, 6, 3), 0xFF102030u);
    // Column 64 is the sprite's last column (page columns 1..65), and row 33 is the ring row just
    // below its 32 rows.
    EXPECT_EQ(Texel(pack, index, 64, 33), 0xFF102030u) << "the ring below the sprite is kept";
    sprite.DrawAt(0xFFFFFFFF, bmDefault, 10, 20);
    const Vertex* v = Vertices();
    // V now divides by the fitted height of 36, not 256: bottom row 33 gives 33/36 and top row 1
    // gives 1/36.
    EXPECT_FLOAT_EQ(v[0].V, 33.0f / 36);
    EXPECT_FLOAT_EQ(v[2].V, 1.0f / 36);
    EXPECT_FLOAT_EQ(v[3].U, 65.0f / 256);
}

TEST_F(SpriteTest, ColourDecidesWhetherAndHowADrawHappens) {
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    // 300 columns make two fragments, so each visible draw is two draws.
    TGSprite sprite(device, 300, 20, pack, false);
    struct {
        uint32_t Color;
        int Draws;
        const char* Operation;
    } cases[] = {
        {0x00FFFFFF, 0, nullptr}, {0xFFFFFFFF, 2, "op 0"}, {0x80FFFFFF, 2, "op 2"}, {0xFFFF0000, 2, "op 2"}};
    for (const auto& c : cases) {
        device.ClearScene(); // everything is sent again at the next draw
        backend.Calls.clear();
        int before = backend.Draws;
        sprite.DrawAt(c.Color, bmAdd, 0, 0);
        EXPECT_EQ(backend.Draws - before, c.Draws) << std::hex << c.Color;
        if (c.Operation) {
            bool found = false;
            // The search looks for a stage 0 texture call naming the expected operation anywhere
            // among this case's recorded calls.
            for (const std::string& call : backend.Calls) {
                found = found || (call.rfind("stage 0 texture", 0) == 0 &&
                                  call.find(c.Operation) != std::string::npos);
            }
            EXPECT_TRUE(found) << std::hex << c.Color;
        }
    }
    int before = backend.Draws;
    // Columns 400..500 lie wholly past the 300-wide sprite.
    sprite.DrawPart({400, 0, 500, 20}, 0xFFFFFFFF, 0, 0, bmDefault);
    EXPECT_EQ(backend.Draws, before) << "a source outside the sprite draws nothing";
    // Columns 250..260 straddle the seam at 254, so each fragment contributes a piece.
    sprite.DrawPart({250, 0, 260, 20}, 0xFFFFFFFF, 0, 0, bmDefault);
    EXPECT_EQ(backend.Draws, before + 2) << "a source across the fragment seam draws both pieces";
}

TEST_F(SpriteTest, SourcesFarOutsideTheSpriteNeitherOverflowNorMove) {
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSprite sprite(device, 64, 32, pack, false);
    const Vertex* v = Vertices();
    // Source pixel a of a source starting 3e9 pixels left of the sprite lands 3e9 units right of
    // x, so the sprite's own pixels 0 to 10 are drawn there.
    int before = backend.Draws;
    // Only the overlap with sprite columns 0..10 is drawn, offset by the 3e9 the source starts
    // left of the sprite.
    sprite.DrawPart({-3e9, 0, 10, 32}, 0xFFFFFFFF, 0, 0, bmDefault);
    ASSERT_EQ(backend.Draws, before + 1);
    // Near 3e9 adjacent floats lie 256 apart, so the half-pixel shift does not show in the stored
    // X.
    EXPECT_FLOAT_EQ(v[2].X, 3e9f);
    EXPECT_FLOAT_EQ(v[3].X, 3e9f + 10);
    // The overlap starts at sprite column 0, page column 1, so U runs from 1/256 to 11/256.
    EXPECT_FLOAT_EQ(v[2].U, 1.0f / 256);
    EXPECT_FLOAT_EQ(v[3].U, 11.0f / 256);
    // One source lies just right of the sprite; the others use magnitudes past the 32-bit and
    // 64-bit integer ranges or a NaN edge. Each must add no draw.
    for (const TGRectD& outside : {TGRectD{3e9, 0, 3e9 + 10, 32}, TGRectD{1e300, 0, 1e301, 32},
                                   TGRectD{-1e300, 0, std::nan(""), 32}, TGRectD{0, 9.3e18, 10, 1e19}}) {
        sprite.DrawPart(outside, 0xFFFFFFFF, 0, 0, bmDefault);
        EXPECT_EQ(backend.Draws, before + 1) << outside.Left << " " << outside.Top;
    }
}

TEST_F(SpriteTest, SizesAreInDrawingUnits) {
    device.SetMode(800, 600, 2.0);
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSprite sprite(device, 100, 40, pack, false);
    // At scale 2.0 the 100 x 40 pixels become 50 x 20 units.
    EXPECT_DOUBLE_EQ(sprite.Width(), 50.0);
    EXPECT_DOUBLE_EQ(sprite.Height(), 20.0);
}

TEST_F(SpriteTest, SequencesNameTheirErrors) {
    TGSequence empty("ui/empty");
    // A sequence with no sprites has no width to report and throws.
    EXPECT_THROW(empty.GetWidth(), EGError);
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSequence coin("coin");
    coin.Add(std::make_unique<TGSprite>(device, 16, 8, pack, false));
    EXPECT_DOUBLE_EQ(coin.GetWidth(), 16.0);
    EXPECT_DOUBLE_EQ(coin.GetHeight(), 8.0);
    try {
        coin.GetSprite(1);
        FAIL();
    } catch (const EGError& error) {
        // The message names both the sequence and the bad index.
        EXPECT_STREQ(error.what(), "TGSequence.GetSprite: SeqId: coin, SpriteIdx: 1");
    }
    EXPECT_THROW(coin.GetSprite(-1), EGError);
}

// A sprite's texel at one of its own pixels, wherever its pieces lie.
uint32_t SpriteTexel(const TGSprite& sprite, int x, int y) {
    for (int i = 0; i < sprite.FragmentCount(); ++i) {
        const TGSpriteFragment& fragment = sprite.Fragment(i);
        const TGRect& part = fragment.SpriteRect;
        if (x >= part.Left && x < part.Right && y >= part.Top && y < part.Bottom) {
            IGTexture& texture = *sprite.Pack().Texture(fragment.TextureIndex);
            TGLockGuard lock(texture, false);
            uint32_t value = 0;
            std::memcpy(&value,
                        lock.Locked.Bits + (fragment.AtlasRect.Top + y - part.Top) * lock.Locked.Pitch +
                            (fragment.AtlasRect.Left + x - part.Left) * 4,
                        4);
            return value;
        }
    }
    ADD_FAILURE() << "pixel " << x << "," << y << " in no piece";
    return 0;
}

TEST_F(SpriteTest, MovedSpritesKeepEveryTexelAndARingOfTheirEdgeOnTheNewPages) {
    struct TCase {
        int Width;
        int PiecesAfter;
    };
    // One that fits a page of the new pack whole, and one wider than a page, cut again.
    for (const TCase& c : {TCase{300, 1}, TCase{1100, 2}}) {
        SCOPED_TRACE(c.Width);
        TGTexturePack small(device, false, pfA8R8G8B8, 256, 256);
        TGTexturePack big(device, false, pfA8R8G8B8, 1024, 1024);
        // Placed first on the big pack so the moved pieces share its page; it is checked at the
        // end to be untouched.
        TGSprite neighbour(device, 30, 30, big, false);
        neighbour.SetImage(Picture(30, 30, 1, 2, 3), nullptr);
        TGImage24 image(c.Width, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                uint8_t* p = image.At(x, y);
                // Blue is x's low byte, red is x's high byte and green is y * 7, so every column
                // within a row has its own texel.
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y * 7);
                p[2] = static_cast<uint8_t>(x >> 8);
            }
        }
        SetMagenta(image.At(0, 0));
        TGSprite sprite(device, c.Width, 20, small, false);
        sprite.SetImage(image, nullptr);
        // On the 256 pack both widths exceed 254 columns, so the sprite starts in several
        // fragments.
        ASSERT_GT(sprite.FragmentCount(), 1);
        std::vector<uint32_t> before;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                before.push_back(SpriteTexel(sprite, x, y));
            }
        }
        EXPECT_EQ(before[0], 0u) << "the colour key stays clear";
        // Pixel (260, 3) has blue 260 & 255 = 4, green 21 = 0x15 and red 260 >> 8 = 1, opaque:
        // 0xFF011504.
        EXPECT_EQ(before[static_cast<size_t>(c.Width) * 3 + 260], 0xFF011504u) << "pixel (260, 3)";

        // Whole placement repacks every fragment into the big pack and releases the small pack's
        // pages.
        sprite.MoveTo(big, TGSprite::TGPlacement::Whole);
        EXPECT_EQ(&sprite.Pack(), &big);
        EXPECT_EQ(small.LivePageCount(), 0) << "the old pages went with their last piece";
        ASSERT_EQ(sprite.FragmentCount(), c.PiecesAfter);
        std::vector<uint32_t> after;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                after.push_back(SpriteTexel(sprite, x, y));
            }
        }
        EXPECT_TRUE(after == before);
        // Every piece is ringed by copies of its own edge, so filtering at its border never
        // reaches the neighbour on the page.
        for (int i = 0; i < sprite.FragmentCount(); ++i) {
            const TGSpriteFragment& f = sprite.Fragment(i);
            const TGRect& a = f.AtlasRect;
            const int right = f.SpriteRect.Right - 1;
            const int bottom = f.SpriteRect.Bottom - 1;
            const int left = f.SpriteRect.Left;
            // The column left of the piece repeats its left column, the column at a.Right repeats
            // its last column, the rows above and below repeat its first and last rows, and the
            // corner repeats its corner texel.
            EXPECT_EQ(Texel(big, f.TextureIndex, a.Left - 1, a.Top + 5), SpriteTexel(sprite, left, 5));
            EXPECT_EQ(Texel(big, f.TextureIndex, a.Right, a.Top + 5), SpriteTexel(sprite, right, 5));
            EXPECT_EQ(Texel(big, f.TextureIndex, a.Left + 7, a.Top - 1), SpriteTexel(sprite, left + 7, 0));
            EXPECT_EQ(Texel(big, f.TextureIndex, a.Left + 7, a.Bottom),
                      SpriteTexel(sprite, left + 7, bottom));
            EXPECT_EQ(Texel(big, f.TextureIndex, a.Right, a.Bottom), SpriteTexel(sprite, right, bottom));
        }
        EXPECT_EQ(SpriteTexel(neighbour, 10, 10), 0xFF030201u) << "the neighbour on the page is untouched";
    }
}

TEST_F(SpriteTest, ATrimmedMoveKeepsOnlyTheVisibleTexelsAndAClearRingAroundThem) {
    struct TCase {
        const char* What;
        // Figure {5, 10, 20, 15} means rows 5..15 and columns 10..20; its Kept rectangle grows by
        // one texel on each side, which keeps a clear ring.
        TGRect Figure; // top, left, right, bottom; empty: a clear sprite
        TGRect Kept;
    };
    const TCase cases[] = {
        {"a figure in the middle", TGRect{5, 10, 20, 15}, TGRect{4, 9, 21, 16}},
        {"a figure touching the edges", TGRect{0, 0, 40, 30}, TGRect{0, 0, 40, 30}},
        {"a single texel in a corner", TGRect{29, 39, 40, 30}, TGRect{28, 38, 40, 30}},
        {"a clear sprite", TGRect{}, TGRect{0, 0, 1, 1}},
    };
    for (const int format : {pfA8R8G8B8, pfA4R4G4B4, pfA1R5G5B5}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << ", format " << format);
            TGTexturePack own(device, false, format, 256, 256);
            TGTexturePack shared(device, false, format, 1024, 1024);
            TGImage24 image(40, 30);
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    uint8_t* p = image.At(x, y);
                    // Blue and green follow the position, so the tests can tell each texel apart.
                    p[0] = static_cast<uint8_t>(x + 1);
                    p[1] = static_cast<uint8_t>(y + 1);
                    p[2] = 7;
                    if (x < c.Figure.Left || x >= c.Figure.Right || y < c.Figure.Top ||
                        y >= c.Figure.Bottom) {
                        // Everything outside the figure is the colour key and so ends up
                        // transparent.
                        SetMagenta(p);
                    }
                }
            }
            TGSprite sprite(device, 40, 30, own, false);
            sprite.SetImage(image, nullptr);
            if (format != pfA8R8G8B8) {
                // The 16-bit layouts keep their alpha in other bits: only where the cut falls is
                // checked for them.
                sprite.MoveTo(shared, TGSprite::TGPlacement::TrimClearMargins);
                ASSERT_EQ(sprite.FragmentCount(), 1);
                EXPECT_EQ(sprite.Fragment(0).SpriteRect, c.Kept);
                continue;
            }
            std::vector<uint32_t> before;
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    before.push_back(SpriteTexel(sprite, x, y));
                }
            }

            sprite.MoveTo(shared, TGSprite::TGPlacement::TrimClearMargins);
            ASSERT_EQ(sprite.FragmentCount(), 1);
            EXPECT_EQ(sprite.Fragment(0).SpriteRect, c.Kept);
            // Trimming changes only the piece; the pixel size stays 40.
            EXPECT_EQ(sprite.PixelWidth(), 40) << "the sprite keeps its size and so its place on screen";
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    const uint32_t was = before[static_cast<size_t>(y) * 40 + static_cast<size_t>(x)];
                    const bool kept =
                        x >= c.Kept.Left && x < c.Kept.Right && y >= c.Kept.Top && y < c.Kept.Bottom;
                    if (kept) {
                        EXPECT_EQ(SpriteTexel(sprite, x, y), was) << x << "," << y;
                    } else {
                        // A texel that was not kept must have had alpha 0 before the move.
                        EXPECT_EQ(was >> 24, 0u) << "a texel left behind was visible: " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(SpriteTest, SequencesRoundTripThroughABundleRecord) {
    TGTexturePack pack(device, false, pfA8R8G8B8, 256, 256);
    TGSequence original("test/strip");
    for (int i = 0; i < 3; ++i) {
        // Widths 100, 200 and 300 make the last sprite span two fragments on a 256 page.
        auto sprite = std::make_unique<TGSprite>(device, 100 + i * 100, 30, pack, false);
        sprite->SetImage(Picture(100 + i * 100, 30, static_cast<uint8_t>(i * 40), 0x55, 0xAA), nullptr);
        original.Add(std::move(sprite));
    }
    std::string bytes;
    TGTaggedWriter writer(bytes);
    // The pack is written before the sequence and read back in the same order, since the
    // sequence's fragments refer to the pack's textures.
    pack.Write(writer);
    original.WriteToBundle(writer);

    TGTexturePack copyPack(device, false, pfA8R8G8B8, 256, 256);
    TGTaggedReader reader(bytes);
    copyPack.Read(reader);
    TGSequence copy(device, copyPack, reader);
    // Reading must use up the whole stream.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(copy.Name(), "test/strip");
    ASSERT_EQ(copy.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TGSprite& a = original.GetSprite(i);
        const TGSprite& b = copy.GetSprite(i);
        ASSERT_EQ(a.FragmentCount(), b.FragmentCount());
        EXPECT_EQ(a.PixelWidth(), b.PixelWidth());
        for (int f = 0; f < a.FragmentCount(); ++f) {
            EXPECT_EQ(a.Fragment(f).AtlasRect, b.Fragment(f).AtlasRect);
            EXPECT_EQ(a.Fragment(f).TextureIndex, b.Fragment(f).TextureIndex);
            TGRect r = b.Fragment(f).AtlasRect;
            EXPECT_EQ(Texel(pack, a.Fragment(f).TextureIndex, r.Left + 3, r.Top + 3),
                      Texel(copyPack, b.Fragment(f).TextureIndex, r.Left + 3, r.Top + 3));
        }
    }
    // Five bytes cut from the end lie in the sequence part, so the pack read succeeds and building
    // the sequence throws.
    std::string truncated = bytes.substr(0, bytes.size() - 5);
    TGTexturePack otherPack(device, false, pfA8R8G8B8, 256, 256);
    TGTaggedReader shortReader(truncated);
    otherPack.Read(shortReader);
    EXPECT_THROW(TGSequence(device, otherPack, shortReader), EGError);
}

} // namespace
} // namespace qm
