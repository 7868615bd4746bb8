/*
 * Tests the OpenGL render backend through a graphics device by drawing small scenes and checking
 * the back-buffer pixels read back from GL. Each test suite shares one SDL window and backend.
 * Each test gets a fresh device on them, already inside a frame with a cleared back buffer, and
 * the fixture ends that frame afterwards. Drawing goes through FillRect or through textured quads
 * written into the device's common vertex buffer, with state set on Device->State before each
 * draw. Further tests cover shader-build failures, texture limits, mouse mapping through the
 * letterbox, and the refusal of an old OpenGL context in a child process.
 */
#include "UGGLRenderBackend.h"
#include "UGError.h"
#include "UGGraphicsDevice.h"
#include "UGSDLWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>

namespace qm {
namespace {

// Edge of the window and back buffer in pixels; At and ExpectRect index the read-back buffer as
// Size rows of Size pixels.
constexpr int Size = 64;
constexpr uint32_t Background = 0xFF406080u;

// Vertex layout for vfXYZDiffuseTex1: position, packed ARGB colour, texture coordinates; 3*4 + 4 +
// 2*4 = 24 bytes, the stride handed to CommonVertexBuffer.
struct TexVertex {
    float X, Y, Z;
    uint32_t Color;
    float U, V;
};
static_assert(sizeof(TexVertex) == 24);

// Edges in back-buffer pixels; the default opaque white colour leaves a texture unchanged under
// coModulate, and the default coordinates span the whole texture.
struct Quad {
    double Left, Top, Right, Bottom;
    uint32_t Color = 0xFFFFFFFFu;
    float U0 = 0, V0 = 0, U1 = 1, V1 = 1;
};

// Per channel, within one step.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    // Compares the four 8-bit channels one by one, so 0x80 against 0x7F passes while 0x80 against
    // 0x7E fails.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 1) {
            return ::testing::AssertionFailure()
                   << std::hex << "pixel 0x" << actual << ", expected 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

class GLRender : public ::testing::Test {
protected:
    // Built once per test suite and shared by its tests; the backend is made on the window, so it
    // is deleted first in TearDownTestSuite.
    static void SetUpTestSuite() {
        Window = new TGSDLWindow("qm_tests", Size, Size, true);
        Renderer = new TGGLRenderBackend(*Window);
    }
    static void TearDownTestSuite() {
        delete Renderer;
        delete Window;
        Renderer = nullptr;
        Window = nullptr;
    }

    void SetUp() override { Start(1.0); }
    // Ends the frame Start began; a test that ends its own frame must begin another before
    // returning.
    void TearDown() override {
        if (Device) {
            Device->EndFrame();
        }
    }

    // A fresh device at the given scale, in a frame with a cleared back buffer.
    void Start(double scale) {
        // The old device is destroyed before the new one is made, so two devices never exist on
        // the renderer at once.
        Device.reset();
        Device = std::make_unique<TGGraphicsDevice>(*Renderer, Window, Ticks, nullptr);
        Device->SetMode(Size, Size, scale);
        // An ASSERT inside this void helper returns from Start only, so the calling test carries
        // on after a failed BeginFrame.
        ASSERT_TRUE(Device->BeginFrame());
        Device->ClearScene();
    }

    // Reads the whole back buffer on each call, row-major, so each pixel checked costs a full
    // read-back.
    uint32_t At(int x, int y) { return Device->ReadBackBuffer()[static_cast<size_t>(y) * Size + x]; }

    // Every pixel inside the rectangle has `inside`, every other one `outside`.
    void ExpectRect(const TGRect& rect, uint32_t inside, uint32_t outside) {
        std::vector<uint32_t> pixels = Device->ReadBackBuffer();
        int wrong = 0;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                // Half-open: {10, 10, 20, 20} covers pixels 10 through 19 on each axis.
                bool in = x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
                uint32_t expected = in ? inside : outside;
                // The && short-circuits, so wrong counts every mismatch while only the first five
                // are reported.
                if (pixels[static_cast<size_t>(y) * Size + x] != expected && wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                                  << pixels[static_cast<size_t>(y) * Size + x] << ", expected 0x" << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // Creates a plain texture (not a render target), locks it whole for writing and copies
    // width*height texels in row order as one block.
    PGTexture MakeTexture(int width, int height, int format, const void* texels) {
        PGTexture texture = Device->CreateTexture(width, height, format, false);
        TGLockedRect locked = texture->Lock(nullptr, true);
        std::memcpy(locked.Bits, texels, static_cast<size_t>(width) * height * BytesPerPixel(format));
        texture->Unlock();
        return texture;
    }

    // A textured quad through the common buffer, with the -0.5 of FillRect.
    void DrawQuad(const Quad& q) {
        // Four vertices of TexVertex stride, enough for the two-triangle strip below.
        PGVertexBuffer buffer = Device->CommonVertexBuffer(vfXYZDiffuseTex1, 4, sizeof(TexVertex));
        auto* v = reinterpret_cast<TexVertex*>(buffer->Lock(4, true));
        // With Left 8 and Right 24 the quad spans 7.5 to 23.5, and the blend test expects pixels 8
        // through 23 covered and pixels 7 and 24 left alone.
        auto x0 = static_cast<float>(q.Left - 0.5), x1 = static_cast<float>(q.Right - 0.5);
        auto y0 = static_cast<float>(q.Top - 0.5), y1 = static_cast<float>(q.Bottom - 0.5);
        // Bottom-left, bottom-right, top-left, top-right makes a two-triangle strip; V0 sits on
        // the top edge, so texture row 0 lands at the top of the quad.
        v[0] = {x0, y1, 0, q.Color, q.U0, q.V1};
        v[1] = {x1, y1, 0, q.Color, q.U1, q.V1};
        v[2] = {x0, y0, 0, q.Color, q.U0, q.V0};
        v[3] = {x1, y0, 0, q.Color, q.U1, q.V0};
        buffer->Unlock();
        // DrawStrip draws from State.VertexBuffer, and two triangles consume the four vertices.
        Device->State.VertexBuffer = buffer;
        Device->DrawStrip(2);
        EXPECT_FALSE(Device->DrawFailed());
    }

    void SetStage(int stage, const PGTexture& texture, TGTextureFilter filter, TGColorOp op) {
        Device->State.Stages[static_cast<size_t>(stage)] = {texture, filter, op};
    }

    static TGSDLWindow* Window;
    static TGGLRenderBackend* Renderer;
    // Manual tick source handed to each device Start creates.
    TGManualTickSource Ticks;
    std::unique_ptr<TGGraphicsDevice> Device;
};

TGSDLWindow* GLRender::Window = nullptr;
TGGLRenderBackend* GLRender::Renderer = nullptr;

struct FillCase {
    const char* Name;
    double Scale;
    TGRect Viewport; // empty: the whole back buffer
    double OffsetX, OffsetY;
    TGPointD A, B;
    TGRect Covered;
};
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.Name;
}

class GLRenderFill : public GLRender, public ::testing::WithParamInterface<FillCase> {};

TEST_P(GLRenderFill, FillRectCoversExactlyTheExpectedPixels) {
    const FillCase& c = GetParam();
    Start(c.Scale);
    // A zero-width viewport means the case sets none, and the device's own viewport stays.
    if (c.Viewport.Width() > 0) {
        Device->State.Viewport = c.Viewport;
    }
    Device->State.ViewOffsetX = c.OffsetX;
    Device->State.ViewOffsetY = c.OffsetY;
    // The corners may come in either order (CornersGivenTheOtherWay).
    Device->FillRect(c.A, c.B, 0xFF20C040u);
    // Everything outside must still hold 0, the value ClearScene leaves in the back buffer.
    ExpectRect(c.Covered, 0xFF20C040u, 0u);
}

// TGRect is {top, left, right, bottom}.
INSTANTIATE_TEST_SUITE_P(
    Cases, GLRenderFill,
    ::testing::Values(
        FillCase{"Whole", 1, {}, 0, 0, {10, 10}, {20, 20}, {10, 10, 20, 20}},
        FillCase{"CornersGivenTheOtherWay", 1, {}, 0, 0, {20, 20}, {10, 10}, {10, 10, 20, 20}},
        FillCase{"Fractional", 1, {}, 0, 0, {5.25, 7.75}, {9.25, 12.75}, {8, 5, 9, 13}},
        FillCase{"ViewOffset", 1, {}, 10, 20, {2, 3}, {6, 5}, {23, 12, 16, 25}},
        FillCase{"Scale", 2, {}, 0, 0, {2.25, 3.25}, {6.25, 5.25}, {6, 4, 12, 10}},
        FillCase{"ScaleAndOffset", 2, {}, 3, 1, {2.25, 3.25}, {6.25, 5.25}, {8, 10, 18, 12}},
        FillCase{"Viewport", 1, {8, 16, 48, 40}, 0, 0, {2, 3}, {6, 5}, {11, 18, 22, 13}},
        FillCase{"ClippedToTheViewport", 1, {8, 16, 48, 40}, 0, 0, {-10, -10}, {100, 100}, {8, 16, 48, 40}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct PartialCase {
    const char* Name;
    double Scale;
    TGRect Viewport; // empty: the whole back buffer
    double OffsetX, OffsetY;
};
void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.Name;
}

class GLRenderPartial : public GLRender, public ::testing::WithParamInterface<PartialCase> {
protected:
    // A backdrop and two half-transparent rectangles over it, the first where `at` says.
    void Frame(TGPointD at) {
        const PartialCase& c = GetParam();
        ASSERT_TRUE(Device->BeginFrame());
        Device->ClearScene();
        if (c.Viewport.Width() > 0) {
            Device->State.Viewport = c.Viewport;
        }
        Device->State.ViewOffsetX = c.OffsetX;
        Device->State.ViewOffsetY = c.OffsetY;
        Device->FillRect({0, 0}, {24, 24}, 0xFF203040u);
        // A 6.5 by 5 rectangle; moving it from (2, 3) to (4.25, 3.5) changes both its place and
        // its fractional coverage.
        Device->FillRect(at, {at.X + 6.5, at.Y + 5}, 0x80FF2010u);
        Device->FillRect({12, 14}, {20, 22}, 0xA010F080u);
        Device->EndFrame();
        Device->PresentFrame();
    }
};

// The scene drawn only where it changed since the last presented one (the back buffer keeps the
// rest) gives the picture the whole scene gives, through scales, viewports and offsets.
TEST_P(GLRenderPartial, ASceneDrawnWhereItChangedLooksAsIfDrawnWhole) {
    // Start leaves a frame open, and Frame begins its own, so that frame is ended here.
    Start(GetParam().Scale);
    Device->EndFrame();
    // The first frame starts from the fixture's state, the second from its own.
    Frame({2, 3});
    Frame({2, 3});
    // Only the first half-transparent rectangle moves, so a small part of the scene changes.
    Frame({4.25, 3.5});
    // Counted for the frame just presented.
    const int64_t redrawn = Device->LastFrameStats().RedrawnPixels;
    EXPECT_GT(redrawn, 0);
    EXPECT_LT(redrawn, int64_t{Size} * Size) << "drawn only where it changed";
    const std::vector<uint32_t> partly = Device->ReadBackBuffer();

    // The test expects a frame identical to the last one to be redrawn in full with skipping off,
    // giving a whole-scene reference to compare against.
    Device->SetSkipSameFrames(false);
    Frame({4.25, 3.5});
    EXPECT_EQ(Device->LastFrameStats().RedrawnPixels, int64_t{Size} * Size);
    const std::vector<uint32_t> whole = Device->ReadBackBuffer();
    int wrong = 0;
    // Pixel-for-pixel comparison of the partial redraw against the whole one.
    for (size_t i = 0; i < whole.size(); ++i) {
        if (partly[i] != whole[i] && wrong++ < 5) {
            ADD_FAILURE() << "pixel (" << i % Size << ", " << i / Size << ") is 0x" << std::hex << partly[i]
                          << ", drawn whole 0x" << whole[i];
        }
    }
    EXPECT_EQ(wrong, 0);
    // The fixture ends a frame.
    ASSERT_TRUE(Device->BeginFrame());
}

INSTANTIATE_TEST_SUITE_P(Cases, GLRenderPartial,
                         ::testing::Values(PartialCase{"Whole", 1, {}, 0, 0},
                                           PartialCase{"ViewOffset", 1, {}, 10, 20},
                                           PartialCase{"Scale", 2, {}, 0, 0},
                                           PartialCase{"ScaleAndOffset", 2, {}, 3, 1},
                                           PartialCase{"Viewport", 1, {8, 16, 48, 40}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct BlendCase {
    const char* Name;
    TGBlendMode Mode;
    uint32_t Expected;
};
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.Name;
}

class GLRenderBlend : public GLRender, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(GLRenderBlend, BlendsTheVertexColourOverTheBackground) {
    Device->FillRect({0, 0}, {Size, Size}, Background);
    // Default weighs the source by alpha 0x80/255 ≈ 0.502: red 0xC0*0.502 + 0x40*0.498 ≈ 0x80,
    // alpha 0x80*0.502 + 0xFF*0.498 ≈ 0xBF. The other expected values fit as follows: Add sums
    // (green 0x20 + 0x60 = 0x80, red clamped to 0xFF); Mul multiplies (red 0xC0*0x40/255 ≈ 0x30);
    // Intense adds the alpha-weighted source (red 0x40 + 0x60 ≈ 0xA0).
    Device->State.BlendMode = GetParam().Mode;
    DrawQuad({8, 8, 24, 24, 0x80C02010u});
    // Pixels 8 and 23 lie inside the quad; 24 and 7 just outside it.
    EXPECT_TRUE(Near(At(8, 8), GetParam().Expected));
    EXPECT_TRUE(Near(At(23, 23), GetParam().Expected));
    EXPECT_EQ(At(24, 24), Background);
    EXPECT_EQ(At(7, 8), Background);
}

// Source 0x80C02010 over 0xFF406080; GL applies the colour factors to alpha as well.
INSTANTIATE_TEST_SUITE_P(Modes, GLRenderBlend,
                         ::testing::Values(BlendCase{"None", bmNone, 0x80C02010u},
                                           BlendCase{"Default", bmDefault, 0xBF804048u},
                                           BlendCase{"Add", bmAdd, 0xFFFF8090u},
                                           BlendCase{"Mul", bmMul, 0x80300C08u},
                                           BlendCase{"Intense", bmIntense, 0xFFA07088u}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GLRender, ATransparentTexelLeavesTheTargetUntouchedWhateverTheBlending) {
    const uint32_t texels[2] = {0x00FFFFFFu, 0xFF00FF00u};
    // Texel 0 is fully transparent and texel 1 opaque, so over a 20-pixel quad with point
    // filtering, pixels 0 to 9 sample the transparent texel.
    PGTexture texture = MakeTexture(2, 1, pfA8R8G8B8, texels);
    Device->FillRect({0, 0}, {Size, Size}, Background);
    SetStage(0, texture, tfPoint, coTexture);
    for (TGBlendMode mode : {bmNone, bmDefault, bmAdd, bmMul, bmIntense}) {
        // Each blend mode draws into its own 10-pixel band starting at mode * 10.
        int top = mode * 10;
        Device->State.BlendMode = mode;
        DrawQuad({0, static_cast<double>(top), 20, top + 10.0});
        EXPECT_EQ(At(0, top), Background) << "mode " << int(mode);
        EXPECT_EQ(At(9, top + 9), Background) << "mode " << int(mode);
        // The opaque half must change the target, so the band was really drawn.
        EXPECT_NE(At(10, top), Background) << "mode " << int(mode);
    }
    // A vertex alpha of 0 is just as transparent once combined.
    SetStage(0, texture, tfPoint, coModulate);
    Device->State.BlendMode = bmAdd;
    // Under coModulate the vertex alpha 0 cancels the opaque white texel.
    DrawQuad({30, 0, 50, 10, 0x00FFFFFFu});
    EXPECT_EQ(At(45, 5), Background);
}

struct OpCase {
    const char* Name;
    TGColorOp Op;
    bool SecondStage;
    uint32_t Expected;
};
void PrintTo(const OpCase& c, std::ostream* os) {
    *os << c.Name;
}

class GLRenderColorOp : public GLRender, public ::testing::WithParamInterface<OpCase> {};

TEST_P(GLRenderColorOp, TheHighestTexturedStageColours) {
    const uint32_t first = 0xFF8040C0u;
    const uint32_t second = 0xFF10E070u;
    // One opaque texel per texture; stage 1 is left empty in the two-stage cases.
    PGTexture a = MakeTexture(1, 1, pfA8R8G8B8, &first);
    PGTexture b = MakeTexture(1, 1, pfA8R8G8B8, &second);
    Device->State.BlendMode = bmNone;
    if (GetParam().SecondStage) {
        SetStage(0, a, tfLinear, coModulate);
        // The expected SecondStageModulate value is stage 2's texel times the vertex colour,
        // ignoring stage 0: red 0x20*0x10/255 ≈ 0x02, green 0x60*0xE0/255 ≈ 0x54, blue
        // 0x80*0x70/255 ≈ 0x38.
        SetStage(2, b, tfLinear, GetParam().Op);
    } else {
        SetStage(0, a, tfLinear, GetParam().Op);
    }
    DrawQuad({4, 4, 12, 12, 0xC0206080u});
    // For single-stage Modulate: 0xFF8040C0 times 0xC0206080 gives alpha 0xC0 and red
    // 0x80*0x20/255 ≈ 0x10.
    EXPECT_TRUE(Near(At(8, 8), GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(Ops, GLRenderColorOp,
                         ::testing::Values(OpCase{"Texture", coTexture, false, 0xFF8040C0u},
                                           OpCase{"Diffuse", coDiffuse, false, 0xC0206080u},
                                           OpCase{"Modulate", coModulate, false, 0xC0101860u},
                                           OpCase{"SecondStageTexture", coTexture, true, 0xFF10E070u},
                                           OpCase{"SecondStageModulate", coModulate, true, 0xC0025438u}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GLRender, AVertexFormatWithoutTextureCoordinatesGivesTheVertexColour) {
    const uint32_t texel = 0xFF8040C0u;
    PGTexture texture = MakeTexture(1, 1, pfA8R8G8B8, &texel);
    SetStage(0, texture, tfLinear, coTexture);
    // FillRect's vertices carry no texture coordinates, so the coTexture stage must not tint them.
    Device->FillRect({0, 0}, {4, 4}, 0xFF336699u);
    EXPECT_EQ(At(2, 2), 0xFF336699u);
}

// Two squares of two triangles each, far apart, in one list: drawn as a strip, the triangles
// joining them would cover the space between.
TEST_F(GLRender, ATriangleListDrawsOnlyItsOwnTriangles) {
    Device->FillRect({0, 0}, {Size, Size}, Background);
    const uint32_t texel = 0xFFFFFFFFu;
    SetStage(0, MakeTexture(1, 1, pfA8R8G8B8, &texel), tfPoint, coModulate);
    const TGRect squares[2] = {{4, 4, 12, 12}, {40, 44, 56, 60}};
    const uint32_t color = 0xFF20C040u;
    // Two squares of two triangles of three vertices: 12 vertices, drawn as 4 triangles.
    PGVertexBuffer buffer = Device->CommonVertexBuffer(vfXYZDiffuseTex1, 12, sizeof(TexVertex));
    auto* v = reinterpret_cast<TexVertex*>(buffer->Lock(12, true));
    for (const TGRect& r : squares) {
        auto x0 = static_cast<float>(r.Left - 0.5), x1 = static_cast<float>(r.Right - 0.5);
        auto y0 = static_cast<float>(r.Top - 0.5), y1 = static_cast<float>(r.Bottom - 0.5);
        *v++ = {x0, y0, 0, color, 0, 0};
        *v++ = {x1, y0, 0, color, 1, 0};
        *v++ = {x0, y1, 0, color, 0, 1};
        *v++ = {x1, y0, 0, color, 1, 0};
        *v++ = {x1, y1, 0, color, 1, 1};
        *v++ = {x0, y1, 0, color, 0, 1};
    }
    buffer->Unlock();
    Device->State.VertexBuffer = buffer;
    Device->DrawTriangles(4);
    EXPECT_FALSE(Device->DrawFailed());
    std::vector<uint32_t> pixels = Device->ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            bool in = false;
            for (const TGRect& r : squares) {
                in = in || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
            }
            // The white texel under coModulate leaves the vertex colour as is, so covered pixels
            // must equal color exactly and the rest Background.
            if (pixels[static_cast<size_t>(y) * Size + x] != (in ? color : Background) && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                              << pixels[static_cast<size_t>(y) * Size + x];
            }
        }
    }
}

struct FilterCase {
    const char* Name;
    TGTextureFilter Filter;
    uint32_t Grey[4]; // pixels 2 to 5 of black then white stretched over 8 pixels
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.Name;
}

class GLRenderFilter : public GLRender, public ::testing::WithParamInterface<FilterCase> {};

// With linear filtering, pixel i samples texel coordinate (i + 0.5)/4 - 0.5 between black and
// white: pixel 2 gives 0.125 * 255 ≈ 32 and pixel 5 gives 0.875 * 255 ≈ 223. Nearest switches from
// black to white between pixels 3 and 4.
TEST_P(GLRenderFilter, StretchesWithTheStageFilter) {
    const uint32_t texels[2] = {0xFF000000u, 0xFFFFFFFFu};
    PGTexture texture = MakeTexture(2, 1, pfA8R8G8B8, texels);
    Device->State.BlendMode = bmNone;
    SetStage(0, texture, GetParam().Filter, coTexture);
    DrawQuad({0, 0, 8, 1});
    for (int i = 0; i < 4; ++i) {
        uint32_t grey = GetParam().Grey[i];
        // Repeats the grey byte into red, green and blue over an opaque alpha.
        EXPECT_TRUE(Near(At(2 + i, 0), 0xFF000000u | grey << 16 | grey << 8 | grey)) << "pixel " << 2 + i;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, GLRenderFilter,
                         ::testing::Values(FilterCase{"Linear", tfLinear, {32, 96, 159, 223}},
                                           FilterCase{"Nearest", tfPoint, {0, 0, 255, 255}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GLRender, SixteenBitTexturesShowTheirQuantisedColours) {
    // A4R4G4B4: opaque, translucent; A1R5G5B5: opaque, transparent.
    const uint16_t argb4444[2] = {0xF84C, 0x7ABC};
    // Alpha 1, red 31, green 16, blue 1; widening the 5-bit values gives about 0xFF, 0x84 and
    // 0x08, so Near allows one step of rounding.
    const uint16_t argb1555[2] = {0x8000 | 31 << 10 | 16 << 5 | 1, 0x7FFF};
    PGTexture t4444 = MakeTexture(2, 1, pfA4R4G4B4, argb4444);
    PGTexture t1555 = MakeTexture(2, 1, pfA1R5G5B5, argb1555);
    // Confirms the backend kept the 16-bit formats instead of substituting another one.
    ASSERT_EQ(t4444->Format(), pfA4R4G4B4);
    ASSERT_EQ(t1555->Format(), pfA1R5G5B5);
    Device->FillRect({0, 0}, {Size, Size}, Background);
    Device->State.BlendMode = bmNone;
    SetStage(0, t4444, tfPoint, coTexture);
    DrawQuad({0, 0, 8, 4});
    SetStage(0, t1555, tfPoint, coTexture);
    DrawQuad({0, 4, 8, 8});
    EXPECT_EQ(At(1, 1), 0xFF8844CCu);
    EXPECT_EQ(At(5, 1), 0x77AABBCCu);
    EXPECT_TRUE(Near(At(1, 5), 0xFFFF8408u));
    // The transparent 1555 texel leaves the target untouched even with bmNone.
    EXPECT_EQ(At(5, 5), Background);
}

struct TargetCase {
    const char* Name;
    int Format;
    // Texels of white, red and blue in the format.
    uint32_t White, Red, Blue;
};
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.Name;
}

class GLRenderTarget : public GLRender, public ::testing::WithParamInterface<TargetCase> {
protected:
    // Steps rows by Pitch and reads 4 or 2 bytes per texel by the case format; memcpy avoids
    // unaligned loads, and 16-bit values are returned widened.
    uint32_t Texel(const TGLockedRect& locked, int x, int y) {
        const uint8_t* p = locked.Bits + static_cast<size_t>(y) * locked.Pitch;
        if (GetParam().Format == pfA8R8G8B8) {
            uint32_t value;
            std::memcpy(&value, p + x * 4, 4);
            return value;
        }
        uint16_t value;
        std::memcpy(&value, p + x * 2, 2);
        return value;
    }

    // Top half red with a white texel at the top left, bottom half blue, one green texel
    // drawn through a viewport at (8, 4).
    void Paint(const PGTexture& target) {
        Device->State.RenderTarget = target;
        // Covers the whole 16 by 8 target; in TGRect order a later {4, 8, 16, 8} puts the viewport
        // origin at x 8, y 4.
        Device->State.Viewport = TGRect{0, 0, 16, 8};
        Device->FillRect({0, 0}, {16, 4}, 0xFFFF0000u);
        Device->FillRect({0, 4}, {16, 8}, 0xFF0000FFu);
        Device->FillRect({0, 0}, {1, 1}, 0xFFFFFFFFu);
        Device->State.Viewport = TGRect{4, 8, 16, 8};
        Device->FillRect({0, 0}, {1, 1}, 0xFF00FF00u);
        // Restores drawing to the back buffer with its full viewport so later draws land there.
        Device->State.RenderTarget = nullptr;
        Device->State.Viewport = TGRect{0, 0, Size, Size};
    }

    void ExpectPainted(const PGTexture& target) {
        TGLockedRect locked = target->Lock(nullptr, false);
        EXPECT_EQ(Texel(locked, 0, 0), GetParam().White);
        EXPECT_EQ(Texel(locked, 1, 0), GetParam().Red);
        EXPECT_EQ(Texel(locked, 15, 3), GetParam().Red);
        EXPECT_EQ(Texel(locked, 0, 7), GetParam().Blue);
        // The green fill replaced texel (8, 4) and no more: its neighbour (9, 4) is still blue.
        EXPECT_NE(Texel(locked, 8, 4), GetParam().Blue);
        EXPECT_EQ(Texel(locked, 9, 4), GetParam().Blue);
        target->Unlock();

        // Shown on the back buffer the same way up.
        Device->State.BlendMode = bmNone;
        SetStage(0, target, tfPoint, coTexture);
        // The 16 by 8 target maps one texel to one pixel on this quad, so texel (8, 4) shows at
        // (28, 34) and pixel 36 lies just past the quad, still cleared to 0.
        DrawQuad({20, 30, 36, 38});
        EXPECT_EQ(At(20, 30), 0xFFFFFFFFu);
        EXPECT_EQ(At(21, 30), 0xFFFF0000u);
        EXPECT_EQ(At(20, 37), 0xFF0000FFu);
        EXPECT_EQ(At(28, 34), 0xFF00FF00u);
        EXPECT_EQ(At(36, 30), 0u);
    }
};

TEST_P(GLRenderTarget, ReadsBackUprightAndDrawsOntoTheBackBuffer) {
    PGTexture target = Device->CreateTexture(16, 8, GetParam().Format, true);
    ASSERT_EQ(target->Format(), GetParam().Format);
    Paint(target);
    ExpectPainted(target);
}

TEST_P(GLRenderTarget, IsUsableAfterAForcedLoss) {
    PGTexture target = Device->CreateTexture(16, 8, GetParam().Format, true);
    Paint(target);
    Device->EndFrame();
    Device->ForceDeviceLost();
    // The test expects the first BeginFrame after the forced loss to fail and the next one to
    // succeed.
    ASSERT_FALSE(Device->BeginFrame());
    ASSERT_TRUE(Device->BeginFrame());
    Device->ClearScene();
    // It comes back empty.
    TGLockedRect locked = target->Lock(nullptr, false);
    EXPECT_EQ(Texel(locked, 0, 0), 0u);
    EXPECT_EQ(Texel(locked, 15, 7), 0u);
    target->Unlock();
    Paint(target);
    ExpectPainted(target);
}

INSTANTIATE_TEST_SUITE_P(Formats, GLRenderTarget,
                         ::testing::Values(TargetCase{"A8R8G8B8", pfA8R8G8B8, 0xFFFFFFFFu, 0xFFFF0000u,
                                                      0xFF0000FFu},
                                           TargetCase{"A4R4G4B4", pfA4R4G4B4, 0xFFFF, 0xFF00, 0xF00F},
                                           TargetCase{"A1R5G5B5", pfA1R5G5B5, 0xFFFF, 0xFC00, 0x801F}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GLRender, PopStateRestoresRendering) {
    const uint32_t texel = 0xFF8040C0u;
    PGTexture texture = MakeTexture(1, 1, pfA8R8G8B8, &texel);
    Device->FillRect({0, 0}, {Size, Size}, Background);
    Device->State.BlendMode = bmDefault;
    SetStage(0, texture, tfLinear, coTexture);
    DrawQuad({0, 0, 8, 8, 0xFF000000u});
    // Everything changed between PushState and PopState must be undone: with the offset still at
    // 20, the third quad would land at 60 instead of 40.
    Device->PushState();
    Device->State.BlendMode = bmAdd;
    Device->State.Stages[0].ColorOp = coDiffuse;
    Device->State.ViewOffsetX = 20;
    DrawQuad({0, 0, 8, 8, 0xFF101010u});
    Device->PopState();
    DrawQuad({40, 0, 48, 8, 0xFF000000u});
    EXPECT_EQ(At(4, 4), texel);
    // Add with coDiffuse: 0xFF101010 plus Background 0xFF406080 gives 0xFF507090.
    EXPECT_EQ(At(24, 4), 0xFF507090u);
    EXPECT_EQ(At(44, 4), texel);
    EXPECT_EQ(At(34, 4), Background);
}

TEST_F(GLRender, TexturesUpToTheGLLimitOnly) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The backend reports GL's own limit, and the device rejects one texel more with an EGError.
    EXPECT_EQ(Renderer->MaxTextureSize(), limit);
    EXPECT_THROW(Device->CreateTexture(limit + 1, 1, pfA8R8G8B8, false), EGError);
    EXPECT_EQ(Renderer->CreateTexture(4, 4, 7, false), nullptr);
}

TEST_F(GLRender, VideoMemoryIsKnownOnlyThroughADriverExtension) {
    bool reported =
        epoxy_has_gl_extension("GL_NVX_gpu_memory_info") || epoxy_has_gl_extension("GL_ATI_meminfo");
    int64_t bytes = -1;
    // QueryVideoMemory succeeds exactly when either extension is present; without them the device
    // falls back to DefaultVideoMemory.
    EXPECT_EQ(Renderer->QueryVideoMemory(mkLocal, bytes), reported);
    if (reported) {
        EXPECT_GT(bytes, 0);
    } else {
        EXPECT_EQ(Device->GetVideoMem(mkLocal), TGGraphicsDevice::DefaultVideoMemory);
    }
}

// Shader and program names alive in the context, found by asking GL about every name a test
// run can have handed out.
int LiveShaderObjects() {
    int live = 0;
    for (GLuint name = 1; name < 4096; ++name) {
        // A name counts once whether it is a shader or a program, and names from 4096 up are not
        // seen.
        live += glIsShader(name) == GL_TRUE || glIsProgram(name) == GL_TRUE;
    }
    return live;
}

// Context is the prefix the thrown message must start with, naming the step that failed.
struct BrokenProgramCase {
    const char* Name;
    const char* Vertex;
    const char* Fragment;
    const char* Context;
};
void PrintTo(const BrokenProgramCase& c, std::ostream* os) {
    *os << c.Name;
}

// Compiles and links with GoodFragment, so each broken case breaks just one thing.
const char* const GoodVertex = "#version 330 core\nout vec4 vColor;\nvoid main() { vColor = vec4(1.0); "
                               "gl_Position = vec4(0.0); }\n";
const char* const GoodFragment =
    "#version 330 core\nin vec4 vColor;\nout vec4 oColor;\nvoid main() { oColor = "
    "vColor; }\n";

class GLRenderBrokenProgram : public GLRender, public ::testing::WithParamInterface<BrokenProgramCase> {};

TEST_P(GLRenderBrokenProgram, FailsWithTheLogAndLeavesNoShaderOrProgramBehind) {
    const BrokenProgramCase& c = GetParam();
    glFinish();
    int before = LiveShaderObjects();
    try {
        unsigned program = TGGLRenderBackend::BuildProgram(c.Vertex, c.Fragment);
        // Reaching here means the build succeeded; the program is deleted so the failure below is
        // the only effect.
        glDeleteProgram(program);
        ADD_FAILURE() << "the program was built";
    } catch (const EGError& error) {
        // rfind with position 0 matches only at the start, so this checks the message begins with
        // Context.
        EXPECT_EQ(std::string(error.what()).rfind(c.Context, 0), 0u) << error.what();
    }
    // The count must be unchanged, so the failed build deleted every shader and program it had
    // made.
    EXPECT_EQ(LiveShaderObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GLRenderBrokenProgram,
    ::testing::Values(
        BrokenProgramCase{"VertexDoesNotCompile", "#version 330 core\nvoid main() { nonsense; }\n",
                          GoodFragment, "TGGLRenderBackend.CompileShader: "},
        BrokenProgramCase{"FragmentDoesNotCompile", GoodVertex,
                          "#version 330 core\nvoid main() { nonsense; }\n",
                          "TGGLRenderBackend.CompileShader: "},
        // The fragment shader reads a value of a type the vertex shader does not write.
        BrokenProgramCase{"StagesDoNotLink", GoodVertex,
                          "#version 330 core\nin vec2 vColor;\nout vec4 oColor;\nvoid main() { oColor = "
                          "vec4(vColor, 0.0, 1.0); }\n",
                          "TGGLRenderBackend.CreatePipeline: "}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GLRender, AWorkingProgramLeavesOnlyItselfBehind) {
    int before = LiveShaderObjects();
    unsigned program = TGGLRenderBackend::BuildProgram(GoodVertex, GoodFragment);
    // One more live object: the program remains while its shaders are gone.
    EXPECT_EQ(LiveShaderObjects(), before + 1);
    glDeleteProgram(program);
    EXPECT_EQ(LiveShaderObjects(), before);
}

// Leftover space splits with the smaller bar first: a 97 by 64 window holds 64 by 64 with 33 spare
// columns, left 16. A 160 by 100 window scales it to 100 by 100 with 30-pixel bars on each side.
struct MouseCase {
    int WindowWidth, WindowHeight;
    // Where the drawing of Size x Size shows, worked out by hand: left, top, width, height.
    int Left, Top, Width, Height;
};

// The window maps a click back into drawing units through the rectangle the renderer blits
// into: its first and last pixels are the first and last units, the bars lie outside.
TEST_F(GLRender, MouseMapsThroughTheLetterboxAtEverySize) {
    const MouseCase cases[] = {
        {64, 64, 0, 0, 64, 64},      {128, 128, 0, 0, 128, 128}, {160, 100, 30, 0, 100, 100},
        {100, 160, 0, 30, 100, 100}, {65, 66, 0, 0, 65, 65},     {97, 64, 16, 0, 64, 64},
        {81, 80, 0, 0, 80, 80},      {71, 97, 0, 13, 71, 71},
    };
    auto click = [&](int x, int y) {
        std::pair<int, int> units;
        Window->ToDrawingUnits(x, y, units.first, units.second);
        return units;
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.WindowWidth << " x " << c.WindowHeight);
        SDL_SetWindowSize(Window->Handle(), c.WindowWidth, c.WindowHeight);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(Window->Handle(), &width, &height);
        ASSERT_EQ(width, c.WindowWidth);
        ASSERT_EQ(height, c.WindowHeight);
        // Inclusive last pixel of the drawing, which must map to unit Size - 1.
        int right = c.Left + c.Width - 1;
        int bottom = c.Top + c.Height - 1;
        EXPECT_EQ(click(c.Left, c.Top), std::pair(0, 0));
        EXPECT_EQ(click(right, bottom), std::pair(Size - 1, Size - 1));
        // In the 160 by 100 case, 30 + 50 = 80 across maps to unit 32.
        EXPECT_EQ(click(c.Left + c.Width / 2, c.Top + c.Height / 2), std::pair(Size / 2, Size / 2));
        // Bar pixels map outside 0 to Size - 1 and are checked only where a bar exists.
        if (c.Left > 0) {
            EXPECT_LT(click(c.Left - 1, c.Top).first, 0);
        }
        if (right + 1 < c.WindowWidth) {
            EXPECT_GE(click(right + 1, c.Top).first, Size);
        }
        if (c.Top > 0) {
            EXPECT_LT(click(c.Left, c.Top - 1).second, 0);
        }
        if (bottom + 1 < c.WindowHeight) {
            EXPECT_GE(click(c.Left, bottom + 1).second, Size);
        }
    }
    // Restores the window size the other tests draw at.
    SDL_SetWindowSize(Window->Handle(), Size, Size);
}

// Mesa's version override stands in for an old driver. It is read once per process, so the
// window is opened in a fresh one.
int ChildStatus = 0;
// The child exits 0 only when the error text equals this string exactly, \r line breaks included.
const char* const RequirementsText =
    "Sorry, your system configuration does not meet the minimum system requirements.\r"
    "Description of the problem: old version of OpenGL.\r"
    "To be able to play the game you need OpenGL 3.3 or later.\r\r"
    "Troubleshooting: update the graphics driver of your system.\r"
    "Updates are free.";

TEST(GLRenderContext, AnOlderOpenGLIsRefusedWithTheRequirementsMessage) {
    // With this style the child re-runs the test binary from the start instead of forking, so the
    // override is set before any GL context in that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
            try {
                TGSDLWindow window("qm_tests", Size, Size, true);
                const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
                std::fprintf(stderr, "a context was made: %s\n", version);
                // Getting a context means the override was ignored: a Mesa driver exits 2, failing
                // the test, and any other driver exits 77 to ask for a skip.
                std::exit(std::strstr(version, "Mesa") ? 2 : 77);
            } catch (const EGError& error) {
                std::fprintf(stderr, "%s\n", error.what());
                std::exit(std::string(error.what()) == RequirementsText ? 0 : 1);
            }
        },
        [](int status) {
            // The predicate's status is kept so the test can tell the 77 exit apart after
            // EXPECT_EXIT accepts it.
            ChildStatus = status;
            return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 77);
        },
        "");
    if (WIFEXITED(ChildStatus) && WEXITSTATUS(ChildStatus) == 77) {
        GTEST_SKIP() << "the driver is not Mesa and cannot be made to offer an old context";
    }
}

} // namespace
} // namespace qm
