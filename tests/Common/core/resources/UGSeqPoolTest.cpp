#include "UGSeqPool.h"

#include "TestHelpers.h"
#include "UGCompress.h"
#include "UGError.h"
#include "UGGraphicsDevice.h"
#include "UGNewXMLNode.h"
#include "UGNullRenderBackend.h"
#include "UGPngWriter.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGTexturePack.h"
#include "UGTimer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

// An opaque RGB picture without an alpha channel, so that a separate alpha image applies.
// `rgb(x, y)` gives 0xRRGGBB.
void WriteRgbPng(const fs::path& path, int width, int height, const std::function<uint32_t(int, int)>& rgb) {
    // Pixels are packed three bytes each, row after row, with no padding, which matches
    // PNG_FORMAT_RGB with the row stride of 0 passed below; a 4-pixel row is 12 bytes.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = rgb(x, y);
            // The high byte is red, so 0x102030 is pushed as 0x10, 0x20, 0x30.
            pixels.push_back(static_cast<uint8_t>(c >> 16));
            pixels.push_back(static_cast<uint8_t>(c >> 8));
            pixels.push_back(static_cast<uint8_t>(c));
        }
    }
    // libpng opens the file itself, so the folder, such as data/gfx/ui, has to exist first.
    fs::create_directories(path.parent_path());
    // libpng's simplified API needs a zeroed png_image, with version set to identify the struct
    // layout.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // In a void helper, ASSERT records the failure and returns from this function only, so the
    // calling test keeps running.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0) << path;
}

void WriteGreyPng(const fs::path& path, int width, int height, const std::function<uint8_t(int, int)>& grey) {
    // Multiplying by 0x010101 copies the grey level into all three channels, so 85 becomes
    // 0x555555.
    WriteRgbPng(path, width, height, [&](int x, int y) { return grey(x, y) * 0x010101u; });
}

// Everything a pool produced that a later creation must reproduce: the sequence names, the
// sprite sizes and placements, and every texel of the atlases.
struct TPoolImage {
    // Fragments has one entry per sprite, flattened across all sequences in pool order, not one
    // entry per sequence.
    std::vector<std::string> Names;
    std::vector<std::vector<TGSpriteFragment>> Fragments;
    std::vector<std::vector<uint8_t>> Texels;

    // Only SpriteRect, AtlasRect and TextureIndex of each fragment are compared, and the rects
    // only through ==, so any other fragment fields do not affect equality.
    bool operator==(const TPoolImage& other) const {
        // The outer sizes are checked first so that the indexed loop below cannot run past
        // other.Fragments.
        if (Names != other.Names || Texels != other.Texels || Fragments.size() != other.Fragments.size()) {
            return false;
        }
        for (size_t i = 0; i < Fragments.size(); ++i) {
            if (Fragments[i].size() != other.Fragments[i].size()) {
                return false;
            }
            for (size_t j = 0; j < Fragments[i].size(); ++j) {
                const TGSpriteFragment& a = Fragments[i][j];
                const TGSpriteFragment& b = other.Fragments[i][j];
                if (!(a.SpriteRect == b.SpriteRect) || !(a.AtlasRect == b.AtlasRect) ||
                    a.TextureIndex != b.TextureIndex) {
                    return false;
                }
            }
        }
        return true;
    }
};

// Copies only Width times bytes-per-pixel from each row and skips anything between that and Pitch,
// so equal pixels compare equal even when pitches differ. A 256-wide A8R8G8B8 page gives 1024
// bytes per row.
std::vector<uint8_t> TextureBytes(const TGTexturePack& pack, int index) {
    const PGTexture& texture = pack.Texture(index);
    // A null rect locks the whole texture, and the lock is released by Unlock after the copy.
    const TGLockedRect locked = texture->Lock(nullptr, false);
    const size_t rowBytes =
        static_cast<size_t>(texture->Width()) * static_cast<size_t>(BytesPerPixel(texture->Format()));
    std::vector<uint8_t> bytes;
    for (int y = 0; y < texture->Height(); ++y) {
        const uint8_t* row = locked.Bits + static_cast<ptrdiff_t>(y) * locked.Pitch;
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    texture->Unlock();
    return bytes;
}

// Sequences are taken in pool order and sprites in sequence order, so two snapshots match only if
// the sequences come out in the same order. After that, every atlas page is appended in full.
TPoolImage PoolSnapshot(const TGSeqPool& pool) {
    TPoolImage image;
    for (int i = 0; i < pool.Count(); ++i) {
        const TGSequence& sequence = pool.GetSequence(i);
        image.Names.push_back(sequence.Name());
        for (int j = 0; j < sequence.Count(); ++j) {
            std::vector<TGSpriteFragment> fragments;
            for (int k = 0; k < sequence.GetSprite(j).FragmentCount(); ++k) {
                fragments.push_back(sequence.GetSprite(j).Fragment(k));
            }
            image.Fragments.push_back(fragments);
        }
    }
    for (int i = 0; i < pool.Pack().TextureCount(); ++i) {
        image.Texels.push_back(TextureBytes(pool.Pack(), i));
    }
    return image;
}

// The A8R8G8B8 texel of sprite pixel (x, y).
uint32_t Texel(const TGSeqPool& pool, const TGSprite& sprite, int x, int y) {
    // Reads from the sprite's texture-map rect at 4 bytes per texel, so this suits A8R8G8B8 pages
    // and sprites held in one piece. The value is in host byte order, with alpha in the top byte,
    // as the tests compare it.
    const TGRect rect = sprite.GetTextureMapRect();
    const PGTexture& texture = pool.Pack().Texture(sprite.GetTextureMap());
    const TGLockedRect locked = texture->Lock(nullptr, false);
    uint32_t value = 0;
    // The offset is (rect.Top + y) times Pitch plus (rect.Left + x) times 4. For a rect at left 1
    // and top 1, pixel (2, 0) on a 1024-byte pitch is at 1024 + 12.
    std::memcpy(&value,
                locked.Bits + static_cast<ptrdiff_t>(rect.Top + y) * locked.Pitch + (rect.Left + x) * 4, 4);
    texture->Unlock();
    return value;
}

class SeqPoolTest : public ::testing::Test {
protected:
    // Every test gets a fresh temporary folder with data and user subfolders, and one graphics
    // device at 800 by 600 driven by a null backend and a manual tick source.
    SeqPoolTest() : Device(Backend, nullptr, Ticks, nullptr) {
        Device.SetMode(800, 600, 1.0);
        // Makes ResolveClass("SeqPool") work both in MakePool and in the resource manager.
        RegisterSeqPoolClass();
        Data = Dir.Path() / "data";
        User = Dir.Path() / "user";
        fs::create_directories(Data);
        fs::create_directories(User);
    }

    // A pool defined by the attributes and children of its Resource element, made through the
    // registry as the resource manager makes it.
    std::unique_ptr<TGSeqPool> MakePool(const std::string& attributes, const std::string& children) {
        // def.PlainNode points at this local node, so Create is done with it before MakePool
        // returns and the node is destroyed.
        TGNewXMLNode node("Resource");
        node.LoadFromString("<Resource Id=\"Art\" Type=\"SeqPool\" " + attributes + ">" + children +
                            "</Resource>");
        TGResourceDef def;
        def.Id = "Art";
        def.Type = "SeqPool";
        def.PlainNode = &node;
        TGResContextRec context;
        context.Device = &Device;
        context.UserFolder = User;
        context.DataFolder = Data;
        context.Caches = Caches;
        // Records every progress message. The tests read an empty list as a load from the bundle
        // and a non-empty one as a build from the pictures.
        context.Progress = [this](const std::string& text) { Progress.push_back(text); };
        std::unique_ptr<TGResource> resource =
            TGResourceRegistry::Instance().ResolveClass("SeqPool").Create(context, def);
        // Ownership passes from the base-class holder to a TGSeqPool holder; a failed cast is
        // reported by EXPECT_NE rather than thrown.
        auto* pool = dynamic_cast<TGSeqPool*>(resource.get());
        EXPECT_NE(pool, nullptr);
        resource.release();
        return std::unique_ptr<TGSeqPool>(pool);
    }

    // A 32-bit pool over data/gfx/ui. extra appends further children, such as SeqAttribute
    // elements, after the SeqDir.
    std::unique_ptr<TGSeqPool> MakeUiPool(const std::string& attributes = "", const std::string& extra = "") {
        return MakePool("PixelFormat=\"A8R8G8B8\" " + attributes,
                        "<SeqDir Root=\"gfx\" Path=\"ui\"/>" + extra);
    }

    fs::path Ui() const { return Data / "gfx" / "ui"; }
    // The bundle is named after the resource Id Art with a leading underscore. 16-bit pools use
    // cache16 instead, as SixteenBitPoolsKeepTheirOwnCache checks.
    fs::path Bundle32() const { return User / "cache32" / "_Art.bun"; }

    TempDir Dir;
    fs::path Data;
    fs::path User;
    // Backend and Ticks are declared before Device because members are built in declaration order,
    // and Device is handed both in the constructor.
    TGNullRenderBackend Backend;
    TGManualTickSource Ticks;
    TGGraphicsDevice Device;
    std::vector<std::string> Progress;
    // Beside the pictures only, unless a test plays an installed, read-only data folder.
    TGCacheLocation Caches;
};

// Three different little pictures, one of them animated.
void WriteSampleFolder(const fs::path& folder) {
    // Red rises by 0x10 per column and blue by 0x10 per row, so pixel (3, 2) is 0x402050. Archives
    // built from this folder list four entries, because button_a is stored as an entry with no
    // sequence.
    WriteRgbPng(folder / "button.png", 4, 3,
                [](int x, int y) { return 0x102030u + x * 0x100000u + y * 0x10u; });
    WriteGreyPng(folder / "button_a.png", 4, 3, [](int x, int) { return static_cast<uint8_t>(x * 85); });
    WriteRgbPng(folder / "coin.5.png", 10, 2, [](int x, int y) { return 0x203040u + x * 0x010000u + y; });
    WritePng(folder / "glow.png", 3, 3, std::vector<uint32_t>(9, 0x80FF8000u));
}

TEST_F(SeqPoolTest, AlphaImageBecomesTheMaskOfItsPicture) {
    // The colour is the same everywhere and only the alpha image varies, so each texel's top byte
    // can be checked on its own.
    WriteRgbPng(Ui() / "button.png", 4, 3, [](int, int) { return 0x0A141Eu; });
    WriteGreyPng(Ui() / "button_a.png", 4, 3,
                 [](int x, int y) { return static_cast<uint8_t>(x * 80 + y * 5); });
    auto pool = MakeUiPool();

    ASSERT_EQ(pool->Count(), 1);
    const TGSequence& button = pool->GetSequence(0);
    EXPECT_EQ(button.Name(), "ui/button");
    ASSERT_EQ(button.Count(), 1);
    EXPECT_EQ(button.GetSprite(0).PixelWidth(), 4);
    EXPECT_EQ(button.GetSprite(0).PixelHeight(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint32_t texel = Texel(*pool, button.GetSprite(0), x, y);
            // Alpha comes from the grey level of button_a; pixel (3, 2) gets 3 times 80 plus 2
            // times 5, which is 250.
            EXPECT_EQ(texel >> 24, static_cast<uint32_t>(x * 80 + y * 5)) << x << "," << y;
            EXPECT_EQ(texel & 0xFFFFFF, 0x0A141Eu) << x << "," << y;
        }
    }
    // A build from the folder reports one extraction message for that folder, and later tests rely
    // on this to tell a build apart from a bundle load.
    EXPECT_EQ(Progress, std::vector<std::string>{"First Time Initialization: Extracting \"gfx/ui\""});
}

TEST_F(SeqPoolTest, AlphaImageAloneMakesNoSequence) {
    // An alpha image with no colour picture is kept in the archive under an empty sequence name,
    // but it yields no sequence.
    WriteGreyPng(Ui() / "button_a.png", 4, 3, [](int, int) { return 200; });
    auto pool = MakeUiPool();
    EXPECT_EQ(pool->Count(), 0);
    const std::vector<TGGfxEntryInfo> entries = ListGfxArchive(Data / "gfx" / "ui.gfx");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ColorName, "gfx/ui/button_a.png");
    EXPECT_EQ(entries[0].SequenceName, "");
}

TEST_F(SeqPoolTest, FrameCountInTheNameCutsTheSprites) {
    // Ten pixels across split into 5 frames gives frames 2 pixels wide.
    WriteRgbPng(Ui() / "coin.5.png", 10, 2, [](int x, int y) { return 0x203040u + x * 0x010000u + y; });
    auto pool = MakeUiPool();
    ASSERT_EQ(pool->Count(), 1);
    const TGSequence& coin = pool->GetSequence(0);
    EXPECT_EQ(coin.Name(), "ui/coin");
    ASSERT_EQ(coin.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(coin.GetSprite(i).PixelWidth(), 2);
        EXPECT_EQ(coin.GetSprite(i).PixelHeight(), 2);
        // The right column of frame i is column 2 i + 1 of the strip, on the second row.
        EXPECT_EQ(Texel(*pool, coin.GetSprite(i), 1, 1),
                  0xFF203041u + static_cast<uint32_t>(2 * i + 1) * 0x010000u);
    }
}

TEST_F(SeqPoolTest, NamesAreLowerCaseWithSlashesAndFoldersFoundWithoutCase) {
    // The folders on disk are GFX/Ui/Menu, while the element gives Root with a trailing backslash
    // and Path with a backslash separator.
    WriteRgbPng(Data / "GFX" / "Ui" / "Menu" / "BigButton.PNG", 2, 2, [](int, int) { return 0x112233u; });
    auto pool = MakePool("PixelFormat=\"A8R8G8B8\"", "<SeqDir Root=\"gfx\\\" Path=\"UI\\Menu\"/>");
    ASSERT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->GetSequence(0).Name(), "ui/menu/bigbutton");
    // FindSequence ignores case but needs the whole name; a prefix gives null.
    EXPECT_EQ(pool->FindSequence("UI/MENU/BIGBUTTON"), &pool->GetSequence(0));
    EXPECT_EQ(pool->FindSequence("ui/menu/big"), nullptr);
    // The archive name comes from Path with its separator turned into a dash, and it is placed in
    // the root folder under the case found on disk.
    ASSERT_TRUE(fs::is_regular_file(Data / "GFX" / "UI-Menu.gfx"));
    const std::vector<TGGfxEntryInfo> entries = ListGfxArchive(Data / "GFX" / "UI-Menu.gfx");
    ASSERT_EQ(entries.size(), 1u);
    // The entry joins Root and Path as the element spells them with the file name as found on
    // disk.
    EXPECT_EQ(entries[0].ColorName, "gfx/UI/Menu/BigButton.PNG");
}

TEST_F(SeqPoolTest, GfxArchiveReplacesTheFolder) {
    WriteSampleFolder(Ui());
    TPoolImage fromFolder;
    {
        // IgnoreBundle keeps a bundle from taking the place of the folder and archive that this
        // test is about.
        auto pool = MakeUiPool("IgnoreBundle=\"1\"");
        ASSERT_EQ(pool->Count(), 3);
        fromFolder = PoolSnapshot(*pool);
    }
    const fs::path archive = Data / "gfx" / "ui.gfx";
    // Archives are art for everyone who may read the data folder, not a player's private file.
    const auto readableByAll = [&] {
        return (fs::status(archive).permissions() & fs::perms::others_read) != fs::perms::none;
    };
    EXPECT_TRUE(readableByAll());
    const std::string written = ReadFile(archive);
    fs::remove(archive);
    // BuildGfxArchive returns the path it wrote, and the same pictures give the same bytes as the
    // archive written during the pool build.
    EXPECT_EQ(BuildGfxArchive(Data, "gfx", "ui"), archive);
    EXPECT_EQ(ReadFile(archive), written);
    EXPECT_TRUE(readableByAll());

    const std::vector<TGGfxEntryInfo> entries = ListGfxArchive(archive);
    // Entries come in name order: button, then button_a with no sequence, then coin, then glow.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].SequenceName, "ui/button");
    EXPECT_EQ(entries[0].ColorName, "gfx/ui/button.png");
    EXPECT_EQ(entries[0].AlphaName, "gfx/ui/button_a.png");
    EXPECT_EQ(entries[1].SequenceName, "");
    EXPECT_EQ(entries[2].SequenceName, "ui/coin");
    EXPECT_EQ(entries[2].AlphaName, "");
    EXPECT_EQ(entries[3].SequenceName, "ui/glow");

    // With the folder gone and the bundle ignored, only the archive can supply the pictures.
    fs::remove_all(Ui());
    auto pool = MakeUiPool("IgnoreBundle=\"1\"");
    EXPECT_EQ(fromFolder.Names, (std::vector<std::string>{"ui/button", "ui/coin", "ui/glow"}));
    EXPECT_TRUE(PoolSnapshot(*pool) == fromFolder);
}

TEST_F(SeqPoolTest, GenerateGfxOffWritesNoArchive) {
    WriteSampleFolder(Ui());
    // With GenerateGFX set to 0, the folder still yields all three sequences, but no archive is
    // written.
    auto pool = MakePool("PixelFormat=\"A8R8G8B8\"", "<SeqDir Root=\"gfx\" Path=\"ui\" GenerateGFX=\"0\"/>");
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_FALSE(fs::exists(Data / "gfx" / "ui.gfx"));
}

TEST_F(SeqPoolTest, BundleWrittenOnBuildIsLoadedWithoutTheFolder) {
    WriteSampleFolder(Ui());
    TPoolImage built;
    {
        auto pool = MakeUiPool();
        built = PoolSnapshot(*pool);
        EXPECT_TRUE(fs::exists(Bundle32())) << "written as soon as the pool is built";
    }
    ASSERT_TRUE(fs::exists(Bundle32()));
    fs::remove_all(Ui());
    // The folder and the archive are both removed, so only the bundle can supply the pool, and an
    // empty progress list shows that no extraction ran.
    fs::remove(Data / "gfx" / "ui.gfx");
    Progress.clear();

    auto pool = MakeUiPool();
    EXPECT_TRUE(PoolSnapshot(*pool) == built);
    EXPECT_TRUE(Progress.empty());
    ASSERT_NE(pool->FindSequence("ui/coin"), nullptr);
    EXPECT_EQ(pool->FindSequence("ui/coin")->Count(), 5);
}

TEST_F(SeqPoolTest, IgnoreBundleNeitherReadsNorRewritesIt) {
    WriteSampleFolder(Ui());
    // A first normal build writes the bundle, and its bytes are kept to show that the next pool
    // leaves it untouched.
    MakeUiPool().reset();
    const std::string bundle = ReadFile(Bundle32());
    ASSERT_FALSE(bundle.empty());

    WriteRgbPng(Ui() / "extra.png", 2, 2, [](int, int) { return 0x445566u; });
    {
        auto pool = MakeUiPool("IgnoreBundle=\"1\"");
        // extra.png was written after the bundle, so finding it proves the folder was read.
        EXPECT_NE(pool->FindSequence("ui/extra"), nullptr);
    }
    EXPECT_EQ(ReadFile(Bundle32()), bundle);
}

TEST_F(SeqPoolTest, SixteenBitPoolsKeepTheirOwnCache) {
    WriteRgbPng(Ui() / "a.png", 2, 2, [](int, int) { return 0x445566u; });
    MakeUiPool().reset();
    ASSERT_TRUE(fs::exists(Bundle32()));

    const std::string bundle32 = ReadFile(Bundle32());
    WriteRgbPng(Ui() / "b.png", 2, 2, [](int, int) { return 0x665544u; });
    // In 16-bit mode the pool uses A4R4G4B4 and a cache16 bundle. None exists yet, so it reads the
    // folder and finds both a and b.
    Device.Set16BitMode(true);
    {
        auto pool = MakeUiPool();
        EXPECT_TRUE(pool->Is16Bit());
        EXPECT_EQ(pool->Pack().Format(), pfA4R4G4B4);
        EXPECT_EQ(pool->Count(), 2);
    }
    EXPECT_TRUE(fs::exists(User / "cache16" / "_Art.bun"));
    EXPECT_EQ(ReadFile(Bundle32()), bundle32) << "the 16-bit pool left the 32-bit bundle alone";

    Device.Set16BitMode(false);
    // A count of 2 shows that the cache32 bundle, written before b.png existed, is not used as it
    // stands once the folder has changed.
    EXPECT_EQ(MakeUiPool()->Count(), 2) << "the 32-bit bundle was made before b.png";
}

TEST_F(SeqPoolTest, DamagedBundleIsDeletedAndRebuilt) {
    WriteSampleFolder(Ui());
    TPoolImage built;
    {
        auto pool = MakeUiPool();
        built = PoolSnapshot(*pool);
    }
    // Decompressing, dropping the last 100 bytes and compressing again gives a stream that still
    // decompresses. The damage therefore has to be found in the content itself.
    const std::string content = ZDecompress(ReadFile(Bundle32()));
    {
        std::string truncated = ZCompress(content.substr(0, content.size() - 100), 1);
        std::ofstream(Bundle32(), std::ios::binary | std::ios::trunc) << truncated;
    }
    {
        auto pool = MakeUiPool();
        // The rebuilt bundle decompresses to exactly the earlier content, and it has already
        // replaced the damaged file before the pool is destroyed.
        EXPECT_EQ(ZDecompress(ReadFile(Bundle32())), content) << "rebuilt and written again at once";
        EXPECT_TRUE(PoolSnapshot(*pool) == built);
    }
    EXPECT_EQ(ZDecompress(ReadFile(Bundle32())), content);
}

TEST_F(SeqPoolTest, BundleIsRebuiltWhenTheSettingsOrThePicturesChange) {
    const std::string ui = "<SeqDir Root=\"gfx\" Path=\"ui\"/>";
    const std::string argb = "PixelFormat=\"A8R8G8B8\"";
    // Change labels the case for SCOPED_TRACE. Attributes and Children describe the pool after the
    // change, and EditFolder, when set, alters the pictures after the first bundle is written.
    struct TCase {
        const char* Change;
        std::string Attributes;
        std::string Children;
        std::function<void()> EditFolder;
    };
    const TCase cases[] = {
        {"pixel format", "PixelFormat=\"A4R4G4B4\" AdjustPixelFormat=\"0\"", ui, nullptr},
        {"texture width", argb + " TextureWidth=\"512\" TextureHeight=\"512\"", ui, nullptr},
        {"another folder", argb, ui + "<SeqDir Root=\"gfx\" Path=\"more\"/>",
         [&] { WriteRgbPng(Data / "gfx" / "more" / "star.png", 3, 2, [](int, int) { return 0x335577u; }); }},
        {"aligned", argb, ui + "<SeqAttribute Id=\"UI/Coin\" Aligned=\"1\"/>", nullptr},
        // Same name, same size: only the contents and the time tell.
        {"repainted picture", argb, ui,
         [&] {
             WriteRgbPng(Ui() / "button.png", 4, 3, [](int, int) { return 0x998877u; });
             // The time is moved an hour ahead so that it surely differs from the time seen when
             // the bundle was written, since the name and size stay the same.
             fs::last_write_time(Ui() / "button.png",
                                 fs::file_time_type::clock::now() + std::chrono::hours(1));
         }},
        {"picture removed", argb, ui, [&] { fs::remove(Ui() / "glow.png"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        // Every case starts from scratch: the sample folder is rewritten and a bundle is made with
        // the default 32-bit settings, so the change under test is the only difference.
        fs::remove_all(Data / "gfx");
        fs::remove_all(User);
        WriteSampleFolder(Ui());
        MakeUiPool().reset();
        ASSERT_TRUE(fs::exists(Bundle32()));
        if (c.EditFolder) {
            c.EditFolder();
        }
        TPoolImage expected;
        {
            // A build that ignores the bundle gives the reference result for the two loads that
            // follow.
            auto fresh = MakePool(c.Attributes + " IgnoreBundle=\"1\"", c.Children);
            expected = PoolSnapshot(*fresh);
        }
        Progress.clear();
        {
            auto pool = MakePool(c.Attributes, c.Children);
            // A non-empty progress list shows the stale bundle was rejected and the pictures were
            // read again.
            EXPECT_FALSE(Progress.empty()) << "the old bundle was used";
            EXPECT_TRUE(PoolSnapshot(*pool) == expected);
        }
        // The new bundle carries the new settings and is used by the next start.
        Progress.clear();
        // A second load with unchanged settings must come from the bundle just written, with no
        // progress and the same result.
        auto again = MakePool(c.Attributes, c.Children);
        EXPECT_TRUE(Progress.empty());
        EXPECT_TRUE(PoolSnapshot(*again) == expected);
    }
}

TEST_F(SeqPoolTest, BundleSpritesReachingOutsideTheirAtlasMakeItDamaged) {
    WriteSampleFolder(Ui());
    TPoolImage built;
    TGSpriteFragment glow;
    {
        auto pool = MakeUiPool();
        built = PoolSnapshot(*pool);
        glow = pool->FindSequence("ui/glow")->GetSprite(0).Fragment(0);
    }
    const std::string content = ZDecompress(ReadFile(Bundle32()));
    // Lays out the nine fields as 32-bit integers: Top, Left, Right, Bottom of the sprite rect,
    // then the same four of the atlas rect, then the texture index, 36 bytes in all, which is the
    // pattern searched for in the bundle.
    const auto fragmentBytes = [](const TGSpriteFragment& f) {
        const int32_t values[9] = {f.SpriteRect.Top,    f.SpriteRect.Left,  f.SpriteRect.Right,
                                   f.SpriteRect.Bottom, f.AtlasRect.Top,    f.AtlasRect.Left,
                                   f.AtlasRect.Right,   f.AtlasRect.Bottom, f.TextureIndex};
        return std::string(reinterpret_cast<const char*>(values), sizeof values);
    };
    const size_t at = content.find(fragmentBytes(glow));
    // The pattern must occur exactly once, so that replacing it changes only glow's fragment.
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(content.find(fragmentBytes(glow), at + 1), std::string::npos);

    // Each damage breaks one bound: a far-negative sprite top, an atlas edge at 2 to the power 30,
    // an atlas left past its right, or a sprite one texel wider than its atlas part.
    const std::pair<const char*, std::function<void(TGSpriteFragment&)>> damages[] = {
        {"sprite top far above", [](TGSpriteFragment& f) { f.SpriteRect.Top = INT32_MIN; }},
        {"atlas right beyond the texture", [](TGSpriteFragment& f) { f.AtlasRect.Right = 1 << 30; }},
        {"atlas left past its right", [](TGSpriteFragment& f) { f.AtlasRect.Left = f.AtlasRect.Right + 1; }},
        {"sprite wider than its atlas part", [](TGSpriteFragment& f) { f.SpriteRect.Right += 1; }},
    };
    for (const auto& [damage, apply] : damages) {
        SCOPED_TRACE(damage);
        TGSpriteFragment bad = glow;
        apply(bad);
        std::string damaged = content;
        // Only glow's 36 bytes are overwritten before recompressing, so the rest of the bundle
        // stays valid.
        damaged.replace(at, sizeof(int32_t) * 9, fragmentBytes(bad));
        std::ofstream(Bundle32(), std::ios::binary | std::ios::trunc) << ZCompress(damaged, 1);
        Progress.clear();
        {
            auto pool = MakeUiPool();
            EXPECT_FALSE(Progress.empty()) << "the damaged bundle was used";
            EXPECT_EQ(ZDecompress(ReadFile(Bundle32())), content) << "rebuilt and written again at once";
            EXPECT_TRUE(PoolSnapshot(*pool) == built);
        }
        EXPECT_EQ(ZDecompress(ReadFile(Bundle32())), content);
    }
}

TEST_F(SeqPoolTest, DamagedBundleWithoutPicturesNamesTheBundle) {
    fs::create_directories(Bundle32().parent_path());
    // The bundle is not a zlib stream at all, and there are no pictures to rebuild from, so
    // creation fails with an error naming _Art.bun and leaves the file in place.
    std::ofstream(Bundle32(), std::ios::binary) << "not a zlib stream";
    test::ExpectErrorContaining([&] { MakeUiPool(); }, "_Art.bun");
    EXPECT_TRUE(fs::exists(Bundle32()));
}

TEST_F(SeqPoolTest, DamagedGfxKeepsTheSequencesReadBeforeTheDamage) {
    WriteRgbPng(Ui() / "a.png", 2, 2, [](int, int) { return 0x111111u; });
    WriteRgbPng(Ui() / "b.png", 2, 2, [](int, int) { return 0x222222u; });
    WriteRgbPng(Ui() / "c.png", 2, 2, [](int, int) { return 0x333333u; });
    // The first build writes ui.gfx, and the folder is then removed so that only the archive
    // remains.
    MakeUiPool("IgnoreBundle=\"1\"").reset();
    fs::remove_all(Ui());

    const fs::path archive = Data / "gfx" / "ui.gfx";
    const std::string bytes = ReadFile(archive);
    // The entry name of c.png marks where its record starts, and the file is cut a little after
    // it.
    const size_t c = bytes.find("gfx/ui/c.png");
    ASSERT_NE(c, std::string::npos);
    // Cut inside the picture bytes of the last entry.
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes.substr(0, c + 3 * 256 + 5);

    auto pool = MakeUiPool("IgnoreBundle=\"1\"");
    // The two entries read before the cut still become sequences, and the third is dropped.
    ASSERT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->GetSequence(0).Name(), "ui/a");
    EXPECT_EQ(pool->GetSequence(1).Name(), "ui/b");
    // Listing the cut archive throws instead, with the archive's name in the message.
    test::ExpectErrorContaining([&] { ListGfxArchive(archive); }, "ui.gfx");
}

TEST_F(SeqPoolTest, StrToPixelFormat) {
    EXPECT_EQ(TGSeqPool::StrToPixelFormat("A4R4G4B4"), 0);
    EXPECT_EQ(TGSeqPool::StrToPixelFormat("A1R5G5B5"), 1);
    EXPECT_EQ(TGSeqPool::StrToPixelFormat("A8R8G8B8"), 2);
    EXPECT_EQ(TGSeqPool::StrToPixelFormat("R5G6B5"), 3);
    EXPECT_EQ(TGSeqPool::StrToPixelFormat("X8R8G8B8"), 4);
    // Matching is case-sensitive, so the lower-case spelling throws an EGError that quotes the
    // name.
    try {
        TGSeqPool::StrToPixelFormat("a8r8g8b8");
        ADD_FAILURE() << "lower-case name accepted";
    } catch (const EGError& error) {
        EXPECT_STREQ(error.what(), "TGSeqPool.StrToPixelFormat: Invalid pixel format: \"a8r8g8b8\"");
    }
    // A pool without PixelFormat fails, and R5G6B5 fails in the device's format adjustment in this
    // setup.
    test::ExpectErrorContaining([&] { MakePool("", ""); }, "Attribute \"PixelFormat\" not found");
    test::ExpectErrorContaining([&] { MakePool("PixelFormat=\"R5G6B5\"", ""); },
                                "TGGraphicsDevice.AdjustFormat failed");
}

TEST_F(SeqPoolTest, AlignedSequenceStartsItsOwnTexture) {
    WriteRgbPng(Ui() / "a.png", 8, 8, [](int, int) { return 0x111111u; });
    WriteRgbPng(Ui() / "b.png", 8, 8, [](int, int) { return 0x222222u; });
    {
        auto pool = MakeUiPool("IgnoreBundle=\"1\"");
        // Without alignment, two 8 by 8 pictures share a single page.
        EXPECT_EQ(pool->Pack().TextureCount(), 1);
    }
    // Marking UI/B as Aligned moves b onto a second page of its own.
    auto pool = MakeUiPool("IgnoreBundle=\"1\"", "<SeqAttribute Id=\"UI/B\" Aligned=\"1\"/>");
    ASSERT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->Pack().TextureCount(), 2);
    EXPECT_EQ(pool->GetSequence(0).GetSprite(0).GetTextureMap(), 0);
    const TGSprite& b = pool->GetSequence(1).GetSprite(0);
    EXPECT_EQ(b.GetTextureMap(), 1);
    // b lies from 1, 1 to 9, 9 on page 1, an 8 by 8 area offset by one texel on each axis.
    EXPECT_EQ(b.GetTextureMapRect(), (TGRect{1, 1, 9, 9}));
}

// As the game installed for everyone runs it: the data folder may not be written, and archives and
// masks go to the same place under the per-user cache folder, where the next build finds them.
TEST_F(SeqPoolTest, ReadOnlyDataFolderKeepsArchivesAndMasksInTheCacheFolder) {
    const fs::path mirror = Dir.Path() / "cache";
    // The predicate answers true only for folders outside Data: a path relative to Data that is
    // empty or starts with .. lies outside it. For Data/gfx/ui it gives gfx/ui and the answer is
    // false, so nothing under Data is written and output goes under mirror.
    Caches = TGCacheLocation(Data, mirror, [this](const fs::path& folder) {
        const fs::path relative = folder.lexically_relative(Data);
        return relative.empty() || *relative.begin() == "..";
    });
    // A 5 by 5 square with a magenta border, giving AutoMask something to clear.
    WriteRgbPng(Ui() / "Base.png", 5, 5,
                [](int x, int y) { return x == 0 || y == 0 || x == 4 || y == 4 ? 0xFF00FFu : 0x336699u; });
    const std::string autoMask = "<SeqDir Root=\"gfx\" Path=\"ui\" AutoMask=\"1\"/>";
    MakePool("PixelFormat=\"A8R8G8B8\" IgnoreBundle=\"1\"", autoMask).reset();
    EXPECT_FALSE(fs::exists(Data / "gfx" / "ui.gfx"));
    // The mask is named after the picture with _a and a .jpg extension, and it sits under mirror
    // at the same relative path.
    EXPECT_FALSE(fs::exists(Ui() / "Base_a.jpg"));
    EXPECT_TRUE(fs::is_regular_file(mirror / "gfx" / "ui" / "Base_a.jpg"));
    ASSERT_TRUE(fs::is_regular_file(mirror / "gfx" / "ui.gfx"));

    // The saved mask is the alpha image of the next build, as it is beside the picture.
    MakePool("PixelFormat=\"A8R8G8B8\" IgnoreBundle=\"1\"", autoMask).reset();
    const std::vector<TGGfxEntryInfo> entries = ListGfxArchive(mirror / "gfx" / "ui.gfx");
    ASSERT_EQ(entries.size(), 1u);
    // The second build picks up the mask from mirror as Base's alpha image, just as if it lay
    // beside the picture.
    EXPECT_EQ(entries[0].AlphaName, "gfx/ui/Base_a.jpg");

    // Without the folder, the archive in the cache folder stands in for it.
    fs::remove_all(Ui());
    // The archive under mirror is now the only source, and it still yields the one sequence.
    auto pool = MakePool("PixelFormat=\"A8R8G8B8\" IgnoreBundle=\"1\"", autoMask);
    ASSERT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->GetSequence(0).Name(), "ui/base");
}

// Nowhere to keep them: the pool is built all the same, from what it decoded.
TEST_F(SeqPoolTest, ArchivesAndMasksThatCannotBeWrittenAnywhereAreNotFatal) {
    // An empty mirror path and a predicate that always answers false leave nowhere to write. The
    // generated mask still applies, so border texel (0, 0) is zero in every byte.
    Caches = TGCacheLocation(Data, fs::path(), [](const fs::path&) { return false; });
    WriteRgbPng(Ui() / "Base.png", 5, 5,
                [](int x, int y) { return x == 0 || y == 0 || x == 4 || y == 4 ? 0xFF00FFu : 0x336699u; });
    auto pool = MakePool("PixelFormat=\"A8R8G8B8\"", "<SeqDir Root=\"gfx\" Path=\"ui\" AutoMask=\"1\"/>");
    ASSERT_EQ(pool->Count(), 1);
    EXPECT_EQ(Texel(*pool, pool->GetSequence(0).GetSprite(0), 0, 0), 0u) << "the mask applies";
    EXPECT_FALSE(fs::exists(Data / "gfx" / "ui.gfx"));
    EXPECT_FALSE(fs::exists(Ui() / "Base_a.jpg"));
}

TEST_F(SeqPoolTest, AutoMaskIsWrittenNextToThePicture) {
    // A 5 x 5 square with a magenta border, and a 2-frame strip.
    WriteRgbPng(Ui() / "Base.png", 5, 5,
                [](int x, int y) { return x == 0 || y == 0 || x == 4 || y == 4 ? 0xFF00FFu : 0x336699u; });
    WriteRgbPng(Ui() / "star.2.png", 4, 2, [](int, int) { return 0x123456u; });
    const std::string autoMask = "<SeqDir Root=\"gfx\" Path=\"ui\" AutoMask=\"1\"/>";
    {
        auto pool = MakePool("PixelFormat=\"A8R8G8B8\" IgnoreBundle=\"1\"", autoMask);
        ASSERT_EQ(pool->Count(), 2);
        const TGSprite& base = pool->GetSequence(0).GetSprite(0);
        EXPECT_EQ(Texel(*pool, base, 2, 2), 0xFF336699u);
        // Centre texel (2, 2) keeps full alpha. Texel (1, 1), beside the border, gets alpha 3
        // times 255 divided by 5, which is 153, and border texel (0, 0) is zero.
        EXPECT_EQ(Texel(*pool, base, 1, 1) >> 24, 3u * 255 / 5);
        EXPECT_EQ(Texel(*pool, base, 0, 0), 0u);
    }
    EXPECT_TRUE(fs::is_regular_file(Ui() / "Base_a.jpg"));
    // For a strip, _a goes before the frame count, so star.2.png gets star_a.2.jpg.
    EXPECT_TRUE(fs::is_regular_file(Ui() / "star_a.2.jpg"));

    // The next build takes the saved masks as ordinary alpha images.
    auto pool = MakePool("PixelFormat=\"A8R8G8B8\" IgnoreBundle=\"1\"", autoMask);
    EXPECT_EQ(pool->Count(), 2);
    const std::vector<TGGfxEntryInfo> entries = ListGfxArchive(Data / "gfx" / "ui.gfx");
    // In name order, entries 0 and 2 are Base and star, and the mask files themselves are entries
    // 1 and 3.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].AlphaName, "gfx/ui/Base_a.jpg");
    EXPECT_EQ(entries[2].AlphaName, "gfx/ui/star_a.2.jpg");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Every texel of every sprite of a pool, sequence by sequence, wherever the pieces lie.
std::vector<std::vector<uint32_t>> SpriteTexels(const TGSeqPool& pool) {
    // Unlike PoolSnapshot, this reads each fragment's atlas rect instead of whole pages. Pools
    // whose sprites lie elsewhere, on other pages, still compare equal when every sprite has the
    // same pixels.
    std::vector<std::vector<uint32_t>> result;
    for (int i = 0; i < pool.Count(); ++i) {
        const TGSequence& sequence = pool.GetSequence(i);
        for (int j = 0; j < sequence.Count(); ++j) {
            const TGSprite& sprite = sequence.GetSprite(j);
            std::vector<uint32_t> texels;
            for (int f = 0; f < sprite.FragmentCount(); ++f) {
                const TGSpriteFragment& fragment = sprite.Fragment(f);
                IGTexture& texture = *sprite.Pack().Texture(fragment.TextureIndex);
                // Only the fragment's atlas rect is locked, so Bits starts at its top-left texel
                // and each row advances by Pitch.
                TGLockGuard lock(texture, false, &fragment.AtlasRect);
                for (int y = 0; y < fragment.AtlasRect.Height(); ++y) {
                    // Rows are read as 32-bit texels, which fits the A8R8G8B8 pools built here.
                    const auto* row =
                        reinterpret_cast<const uint32_t*>(lock.Locked.Bits + y * lock.Locked.Pitch);
                    texels.insert(texels.end(), row, row + fragment.AtlasRect.Width());
                }
            }
            result.push_back(texels);
        }
    }
    return result;
}

TEST_F(SeqPoolTest, PoolsOfAScreenShareAtlasPagesAndFreeThemWithTheScreen) {
    WriteSampleFolder(Ui());
    fs::create_directories(Data / "gfx" / "fx");
    WritePng(Data / "gfx" / "fx" / "spark.3.png", 12, 4, std::vector<uint32_t>(48, 0xC0204080u));
    // The reference pixels come from separate pools over ui and fx, each with atlases of its own,
    // built without bundles.
    std::vector<std::vector<uint32_t>> expected = SpriteTexels(*MakeUiPool("IgnoreBundle=\"1\""));
    {
        auto fx =
            MakePool("PixelFormat=\"A8R8G8B8\" IgnoreBundle=\"1\"", "<SeqDir Root=\"gfx\" Path=\"fx\"/>");
        for (const std::vector<uint32_t>& texels : SpriteTexels(*fx)) {
            expected.push_back(texels);
        }
    }
    // Clearing cache32 means the manager's first pass starts with no bundles to load.
    fs::remove_all(User / "cache32");

    pugi::xml_document document;
    // Ui and Fx leave SharedAtlas unset, while Own sets it to 0. The Play set holds Ui and Fx, and
    // the Alone set holds only Own.
    ASSERT_TRUE(document.load_string(R"(<Config>
      <Resource Id="Ui" Type="SeqPool" PixelFormat="A8R8G8B8"><SeqDir Root="gfx" Path="ui"/></Resource>
      <Resource Id="Fx" Type="SeqPool" PixelFormat="A8R8G8B8"><SeqDir Root="gfx" Path="fx"/></Resource>
      <Resource Id="Own" Type="SeqPool" PixelFormat="A8R8G8B8" SharedAtlas="0"><SeqDir Root="gfx" Path="fx"/></Resource>
      <ResourceSet Name="Play"><Include ResType="SeqPool" Path="Ui"/><Include ResType="SeqPool" Path="Fx"/></ResourceSet>
      <ResourceSet Name="Alone"><Include ResType="SeqPool" Path="Own"/></ResourceSet>
    </Config>)"));
    TGResContextRec context;
    context.Device = &Device;
    context.UserFolder = User;
    context.DataFolder = Data;
    context.Caches = Caches;
    context.Config = CreateXMLSnapshot(document.document_element(), "test.xml");
    TGResManager manager(context);
    // The shared A8R8G8B8 atlas is fetched once; both pools must sit on this same object in both
    // passes.
    const std::shared_ptr<TGTexturePack> atlas = manager.SharedAtlas(pfA8R8G8B8);

    // Built from the pictures the first time, from the bundles the second.
    for (const char* pass : {"built", "from bundles"}) {
        SCOPED_TRACE(pass);
        manager.SetResourceSet("Play");
        auto& ui = dynamic_cast<TGSeqPool&>(
            manager.GetItem(TGResourceRegistry::Instance().ResolveClass("SeqPool"), "Ui"));
        auto& fx = dynamic_cast<TGSeqPool&>(
            manager.GetItem(TGResourceRegistry::Instance().ResolveClass("SeqPool"), "Fx"));
        EXPECT_EQ(&ui.Pack(), atlas.get());
        EXPECT_EQ(&fx.Pack(), atlas.get());
        // Both pools' sprites fit together on one live page, so every sprite below is on texture
        // 0.
        EXPECT_EQ(atlas->LivePageCount(), 1) << "both pools on one page";
        for (const TGSeqPool* pool : {&ui, &fx}) {
            for (int i = 0; i < pool->Count(); ++i) {
                for (int j = 0; j < pool->GetSequence(i).Count(); ++j) {
                    const TGSprite& sprite = pool->GetSequence(i).GetSprite(j);
                    EXPECT_EQ(&sprite.Pack(), atlas.get());
                    EXPECT_EQ(sprite.GetTextureMap(), 0);
                }
            }
        }
        std::vector<std::vector<uint32_t>> shared = SpriteTexels(ui);
        for (const std::vector<uint32_t>& texels : SpriteTexels(fx)) {
            shared.push_back(texels);
        }
        // Sprites keep exactly the pixels they had in their separate atlases, in the same sequence
        // order.
        EXPECT_TRUE(shared == expected) << "every sprite keeps its pixels on the shared page";

        manager.SetResourceSet("Alone");
        // Switching to Alone releases Ui and Fx, and with them every page they held.
        EXPECT_EQ(atlas->LivePageCount(), 0) << "the screen's pages went with its pools";
        auto& own = dynamic_cast<TGSeqPool&>(
            manager.GetItem(TGResourceRegistry::Instance().ResolveClass("SeqPool"), "Own"));
        EXPECT_NE(&own.Pack(), atlas.get()) << "a pool may keep atlases of its own";
        // An empty set releases Own too, so the second pass starts clean and loads Ui and Fx
        // again, this time expected from the bundles written in the first pass.
        manager.SetResourceSet("");
    }
}

} // namespace
} // namespace qm
