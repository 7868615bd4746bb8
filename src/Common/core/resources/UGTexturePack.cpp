/*
 * Packs rectangles into atlas textures and saves and loads them in tagged bundles. TGRectAllocator
 * keeps a grid of cells between sorted x and y cuts, each free or taken; Place does a first-fit
 * scan and splits the cuts so a footprint covers whole cells. TGTexturePack holds pages, each a
 * texture with its allocator and a piece count, and logs every placement NewRect makes. Read
 * rebuilds the pages and rewinds the log, so the NewRect calls that follow hand back the logged
 * placements in order. Release frees a page with its last piece, FitPagesToContent shortens pages
 * and GrowFittedPages restores them.
 */
#include "UGTexturePack.h"
#include "UGError.h"
#include "UGFileSystem.h"
#include "UGStrings.h"
#include "UGTaggedStream.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Rounds a non-negative value up to the next multiple of step, e.g. RoundUp(13, 4) = 16 and
// RoundUp(16, 4) = 16; step must be positive.
int32_t RoundUp(int32_t value, int32_t step) {
    return (value + step - 1) / step * step;
}

// A power of two has one set bit, so value & (value - 1), which clears the lowest set bit, leaves
// zero; zero and negatives are turned away first.
bool IsPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// Smallest power of two not below value, found by doubling from 1: 600 gives 1024, 512 stays 512,
// and anything up to 1 gives 1.
int NextPowerOfTwo(int value) {
    int result = 1;
    while (result < value) {
        result <<= 1;
    }
    return result;
}

// The fewest bytes a record of each kind takes: an integer is a tag and one byte, a boolean
// one tag, a cell a string of one character (tag, length, character), a float a tag and ten
// bytes.
constexpr size_t MinIntegerBytes = 2;
constexpr size_t MinCellBytes = 3;
constexpr size_t MinRowBytes = MinIntegerBytes;
// A log entry is a boolean and five integers (texture index and four edges); an allocator is five
// header integers, three counts (rows, x cuts, y cuts) and the float; an atlas adds its row-size
// integer.
constexpr size_t MinLogEntryBytes = 1 + 5 * MinIntegerBytes;
constexpr size_t MinAllocatorBytes = 5 * MinIntegerBytes + 3 * MinIntegerBytes + 11;
constexpr size_t MinAtlasBytes = MinAllocatorBytes + MinIntegerBytes;

// A count read from a bundle. The items it counts are still to be read, so a count asking for
// more of them than the bytes left can hold comes from a damaged record and must not size an
// allocation.
size_t ReadCount(TGTaggedReader& in, const char* context, size_t minItemBytes) {
    // The position is taken before the count so the error names where the bad count starts.
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 30 bytes
    // left and 11 per item, counts up to 2 pass and 3 throws.
    size_t at = in.Position();
    int32_t count = in.ReadInteger();
    if (count < 0 || static_cast<size_t>(count) > in.Remaining() / minItemBytes) {
        throw EGError(context, qm::Format("invalid count %d at position %zu", count, at));
    }
    return static_cast<size_t>(count);
}

// A placement lies inside its texture, with its edges in order.
bool FitsIn(const TGRect& rect, int width, int height) {
    // Empty rectangles, with Left equal to Right or Top equal to Bottom, pass.
    return rect.Left >= 0 && rect.Top >= 0 && rect.Left <= rect.Right && rect.Top <= rect.Bottom &&
           rect.Right <= width && rect.Bottom <= height;
}

// Appends the lowest bytes of value, least significant first: 54 over four bytes gives 54, 0, 0,
// 0.
void AppendLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(static_cast<uint8_t>(value >> (8 * i))));
    }
}

} // namespace

// Starts with one free cell spanning the rounded size, plus a row and column lying past the last
// cut; width 1022 at granularity 4 gives x cuts {0, 1024}. Cell [i][j] covers
// FYCuts[i]..FYCuts[i+1] by FXCuts[j]..FXCuts[j+1]; 1 means taken.
TGRectAllocator::TGRectAllocator(int spacing, int width, int height, int granularity)
    : FSpacing(spacing), FWidth(width), FHeight(height),
      FGranularity(granularity), FXCuts{0, RoundUp(width, granularity)}, FYCuts{0,
                                                                                RoundUp(height, granularity)},
      FCells(2, std::vector<uint8_t>(2, 0)) {}

// Checks every cell from (row, column) until the cuts reach right and bottom; both limits must be
// at most the last cuts, as Place ensures.
bool TGRectAllocator::IsFree(size_t row, size_t column, int32_t right, int32_t bottom) const {
    for (size_t i = row; FYCuts[i] < bottom; ++i) {
        for (size_t j = column; FXCuts[j] < right; ++j) {
            if (FCells[i][j] != 0) {
                return false;
            }
        }
    }
    return true;
}

// First fit: rows are tried top to bottom and, within each, columns left to right; the first
// position whose whole footprint is free wins. A size past the allocator's width or height gets no
// placement.
std::optional<TGRect> TGRectAllocator::Place(int width, int height) {
    if (width < 0 || height < 0 || width > FWidth || height > FHeight) {
        return std::nullopt;
    }
    // The footprint adds the spacing and rounds to the granularity, so every cut stays on a
    // granularity step: with spacing 2 at granularity 4, width 10 takes 12 texels and width 13
    // takes 16. With spacing 0 a zero size takes no cells.
    int32_t footWidth = RoundUp(width + FSpacing, FGranularity);
    int32_t footHeight = RoundUp(height + FSpacing, FGranularity);
    int32_t lastX = FXCuts.back();
    int32_t lastY = FYCuts.back();
    // Cuts only grow along a row or column, so the first position that runs over an edge ends
    // the scan of that direction.
    for (size_t i = 0; i + 1 < FYCuts.size(); ++i) {
        int32_t y = FYCuts[i];
        // The rounded footprint can stay within the last cut while the texels pass FHeight, which
        // LimitHeight can lower below it, so both are checked.
        if (y + footHeight > lastY || y + height > FHeight) {
            break;
        }
        for (size_t j = 0; j + 1 < FXCuts.size(); ++j) {
            int32_t x = FXCuts[j];
            if (x + footWidth > lastX || x + width > FWidth) {
                break;
            }
            if (!IsFree(i, j, x + footWidth, y + footHeight)) {
                continue;
            }
            // Splitting at the footprint's far edges makes it cover whole cells; the new cuts lie
            // past y and x, so rows from i and columns from j keep their indexes.
            SplitY(y + footHeight);
            SplitX(x + footWidth);
            for (size_t row = i; FYCuts[row] < y + footHeight; ++row) {
                for (size_t column = j; FXCuts[column] < x + footWidth; ++column) {
                    FCells[row][column] = 1;
                }
            }
            FLastRow = static_cast<int>(i);
            FUsedArea += static_cast<double>(width) * static_cast<double>(height);
            // The rectangle starts one texel in from the footprint's corner on both axes, leaving
            // room around it for the ring of repeated edge texels. FUsedArea counts only the
            // sprite's texels, not the footprint.
            return TGRect{y + 1, x + 1, x + 1 + width, y + 1 + height};
        }
    }
    return std::nullopt;
}

// Returns the cut under the lowest row holding any taken cell, or 0 when nothing is taken; with y
// cuts {0, 16, 32, 1024} and row 1 taken it is 32.
int32_t TGRectAllocator::UsedBottom() const {
    // The last row lies past the last cut and takes no placement.
    for (size_t row = FCells.size() - 1; row-- > 0;) {
        if (std::find(FCells[row].begin(), FCells[row].end(), 1) != FCells[row].end()) {
            return FYCuts[row + 1];
        }
    }
    return 0;
}

// Makes the cut at the rounded height the last one, dropping every row below it; it throws if
// placements reach past that cut or the cut lies past the current last one. At granularity 4,
// height 30: cuts {0, 16, 1024} become {0, 16, 32, 1024}, then {0, 16, 32}.
void TGRectAllocator::LimitHeight(int height) {
    const int32_t last = RoundUp(height, FGranularity);
    if (last < UsedBottom() || last > FYCuts.back()) {
        throw EGError("TGRectAllocator.LimitHeight", qm::Format("%d rows for placements down to row %d of %d",
                                                                height, UsedBottom(), FYCuts.back()));
    }
    SplitY(last);
    const auto kept = static_cast<size_t>(std::find(FYCuts.begin(), FYCuts.end(), last) - FYCuts.begin()) + 1;
    FYCuts.resize(kept);
    FCells.resize(kept);
    // SplitY filled the row at the new last cut with a copy of the row above; clearing it gives
    // back a free row past the last cut, which ExtendHeight turns into usable space.
    FCells.back().assign(FXCuts.size(), 0);
    FHeight = std::min(FHeight, height);
}

// Reverses LimitHeight; a rounded height not past the last cut changes nothing.
void TGRectAllocator::ExtendHeight(int height) {
    const int32_t last = RoundUp(height, FGranularity);
    if (last <= FYCuts.back()) {
        return;
    }
    // The row past the old last cut becomes a free row up to the new one.
    FYCuts.push_back(last);
    FCells.emplace_back(FXCuts.size(), 0);
    FHeight = height;
}

// Adds a cut at x, keeping the cuts sorted. The new column copies the column it was cut from, so
// both halves of a taken cell stay taken: cuts {0, 1024} and x 12 give {0, 12, 1024}, column 1
// copied from column 0. An existing cut changes nothing; x outside the first and last cuts throws.
void TGRectAllocator::SplitX(int32_t x) {
    if (x < FXCuts.front() || x > FXCuts.back()) {
        throw EGError::Failed("HSplit");
    }
    auto at = std::lower_bound(FXCuts.begin(), FXCuts.end(), x);
    if (*at == x) {
        return;
    }
    auto column = at - FXCuts.begin();
    FXCuts.insert(at, x);
    for (std::vector<uint8_t>& row : FCells) {
        // column is at least 1 here, since x equal to the first cut returned above.
        uint8_t state = row[static_cast<size_t>(column - 1)];
        row.insert(row.begin() + column, state);
    }
}

// The row counterpart of SplitX: the new row copies the row it was cut from.
void TGRectAllocator::SplitY(int32_t y) {
    if (y < FYCuts.front() || y > FYCuts.back()) {
        throw EGError::Failed("VSplit");
    }
    auto at = std::lower_bound(FYCuts.begin(), FYCuts.end(), y);
    if (*at == y) {
        return;
    }
    auto row = at - FYCuts.begin();
    FYCuts.insert(at, y);
    std::vector<uint8_t> copy = FCells[static_cast<size_t>(row - 1)];
    FCells.insert(FCells.begin() + row, std::move(copy));
}

// The field order must match Read: five header integers, the cell grid row by row with each cell
// as a one-character string, the x cuts, the y cuts, then the used area.
void TGRectAllocator::Write(TGTaggedWriter& out) const {
    out.WriteInteger(FSpacing);
    out.WriteInteger(FWidth);
    out.WriteInteger(FHeight);
    out.WriteInteger(FLastRow);
    out.WriteInteger(FGranularity);
    out.WriteInteger(static_cast<int32_t>(FCells.size()));
    for (const std::vector<uint8_t>& row : FCells) {
        out.WriteInteger(static_cast<int32_t>(row.size()));
        for (uint8_t cell : row) {
            out.WriteString(std::string(1, static_cast<char>(cell)));
        }
    }
    for (const std::vector<int32_t>* cuts : {&FXCuts, &FYCuts}) {
        out.WriteInteger(static_cast<int32_t>(cuts->size()));
        for (int32_t cut : *cuts) {
            out.WriteInteger(cut);
        }
    }
    out.WriteFloat(FUsedArea);
}

// Reads a Write record and checks its shape before returning it; a failed check throws and reports
// where the record began.
TGRectAllocator TGRectAllocator::Read(TGTaggedReader& in) {
    const char* context = "TGRectAllocator.Read";
    size_t start = in.Position();
    TGRectAllocator result;
    result.FSpacing = in.ReadInteger();
    result.FWidth = in.ReadInteger();
    result.FHeight = in.ReadInteger();
    result.FLastRow = in.ReadInteger();
    result.FGranularity = in.ReadInteger();
    result.FCells.resize(ReadCount(in, context, MinRowBytes));
    for (std::vector<uint8_t>& row : result.FCells) {
        row.resize(ReadCount(in, context, MinCellBytes));
        for (uint8_t& cell : row) {
            size_t at = in.Position();
            std::string text = in.ReadString();
            // Only 0 and 1 are cell states.
            if (text.size() != 1 || static_cast<uint8_t>(text[0]) > 1) {
                throw EGError(context, qm::Format("invalid cell at position %zu", at));
            }
            cell = static_cast<uint8_t>(text[0]);
        }
    }
    for (std::vector<int32_t>* cuts : {&result.FXCuts, &result.FYCuts}) {
        cuts->resize(ReadCount(in, context, MinIntegerBytes));
        for (int32_t& cut : *cuts) {
            cut = in.ReadInteger();
        }
    }
    result.FUsedArea = in.ReadFloat();

    // Placement indexes the grid without further checks, so its shape is checked here.
    bool valid = result.FSpacing >= 0 && result.FWidth >= 0 && result.FHeight >= 0 &&
                 result.FGranularity > 0 && result.FXCuts.size() >= 2 && result.FYCuts.size() >= 2 &&
                 result.FCells.size() == result.FYCuts.size() && result.FLastRow >= 0 &&
                 static_cast<size_t>(result.FLastRow) < result.FYCuts.size();
    // Cuts must rise strictly; adjacent_find with greater_equal finds the first pair that does
    // not.
    for (const std::vector<int32_t>* cuts : {&result.FXCuts, &result.FYCuts}) {
        valid = valid &&
                std::adjacent_find(cuts->begin(), cuts->end(), std::greater_equal<int32_t>()) == cuts->end();
    }
    // Each row needs one cell per x cut, as IsFree, Place and the splits index rows by column.
    for (const std::vector<uint8_t>& row : result.FCells) {
        valid = valid && row.size() == result.FXCuts.size();
    }
    if (!valid) {
        throw EGError(context, qm::Format("inconsistent allocator record at position %zu", start));
    }
    return result;
}

// A wanted size of 0 on either side selects the default for both; negative sizes and sizes over
// the pack maximum throw. Sizes round up to powers of two, then are capped at the renderer's
// limit, itself never below the pack minimum: 600 by 300 asks for 1024 by 512.
TGTexturePack::TGTexturePack(TGGraphicsDevice& device, bool renderTarget, int format, int wantedWidth,
                             int wantedHeight)
    : FDevice(device), FFormat(format), FRenderTarget(renderTarget) {
    if (wantedWidth < 0 || wantedHeight < 0) {
        throw EGError("TGTexturePack.Create", "Invalid TextureSize");
    }
    if (wantedWidth == 0 || wantedHeight == 0) {
        wantedWidth = DefaultTextureSize;
        wantedHeight = DefaultTextureSize;
    }
    if (wantedWidth > TGGraphicsDevice::MaxPackTextureSize ||
        wantedHeight > TGGraphicsDevice::MaxPackTextureSize) {
        throw EGError("TGTexturePack.Create", "TextureSize too large");
    }
    // A renderer that cannot make textures of the size asked gets pages of its largest size.
    const int rendererLimit =
        std::max(device.Backend().MaxTextureSize(), TGGraphicsDevice::MinPackTextureSize);
    FTextureWidth = std::min(NextPowerOfTwo(wantedWidth), rendererLimit);
    FTextureHeight = std::min(NextPowerOfTwo(wantedHeight), rendererLimit);
}

// Each page is a texture of the full pack size with an allocator over the usable area.
TGTexturePack::TGAtlas TGTexturePack::NewAtlas() const {
    return {FDevice.CreateTexture(FTextureWidth, FTextureHeight, FFormat, FRenderTarget),
            TGRectAllocator(FSpacing, UsableWidth(), UsableHeight(), Granularity)};
}

// While a read log has entries left, each call returns the next logged placement without comparing
// the size asked, so sprites must ask in the order the log was written. After that a rectangle
// goes on a live page, then on fitted pages grown back, then on a new page; forceNewTexture goes
// straight to a new page.
TGPackPlacement TGTexturePack::NewRect(int width, int height, bool forceNewTexture) {
    const char* context = "TGTexturePack.NewRect";
    if (width < 0 || height < 0 || width > UsableWidth() || height > UsableHeight()) {
        throw EGError::Failed(context);
    }
    if (FReplayCursor < FLog.size()) {
        // A log only comes from a record whose textures Read made again, so even an entry that
        // opened a texture then finds it here.
        const TGPackLogEntry& entry = FLog[FReplayCursor];
        ++FReplayCursor;
        Retain(entry.TextureIndex);
        return {entry.TextureIndex, entry.Rect};
    }
    if (!forceNewTexture) {
        if (std::optional<TGPackPlacement> placement = PlaceOnExistingPage(width, height)) {
            return *placement;
        }
        // A page fitted to what an earlier screen loaded takes its full height back before a
        // new page is made.
        if (GrowFittedPages()) {
            if (std::optional<TGPackPlacement> placement = PlaceOnExistingPage(width, height)) {
                return *placement;
            }
        }
    }
    // Place can still refuse a fresh page when the size plus its spacing overruns the last cut,
    // and that throws.
    TGAtlas atlas = NewAtlas();
    std::optional<TGRect> rect = atlas.Allocator.Place(width, height);
    if (!rect) {
        throw EGError::Failed(context);
    }
    atlas.Pieces = 1;
    // A slot freed by Release is reused before the list grows, so the indexes of live pages never
    // change.
    const auto freeSlot =
        std::find_if(FTextures.begin(), FTextures.end(), [](const TGAtlas& page) { return !page.Texture; });
    int index = static_cast<int>(freeSlot - FTextures.begin());
    if (freeSlot == FTextures.end()) {
        FTextures.push_back(std::move(atlas));
    } else {
        *freeSlot = std::move(atlas);
    }
    // Keeping the cursor at the log's end stops a finished replay from handing out the entry just
    // added.
    FLog.push_back({true, index, *rect});
    FReplayCursor = FLog.size();
    return {index, *rect};
}

// Pages are tried in index order, skipping freed slots; the first that fits takes the rectangle,
// logs it and counts one more piece.
std::optional<TGPackPlacement> TGTexturePack::PlaceOnExistingPage(int width, int height) {
    for (size_t i = 0; i < FTextures.size(); ++i) {
        if (!FTextures[i].Texture) {
            continue;
        }
        if (std::optional<TGRect> rect = FTextures[i].Allocator.Place(width, height)) {
            FLog.push_back({false, static_cast<int>(i), *rect});
            FReplayCursor = FLog.size();
            ++FTextures[i].Pieces;
            return TGPackPlacement{static_cast<int>(i), *rect};
        }
    }
    return std::nullopt;
}

// Pieces counts the fragments placed on a page; each Release drops one.
void TGTexturePack::Retain(int index) {
    ++AtlasAt(index, "TGTexturePack.Retain").Pieces;
}

void TGTexturePack::Release(int index) {
    TGAtlas& page = AtlasAt(index, "TGTexturePack.Release");
    // A page losing its last piece is reset to an empty atlas, dropping its texture and leaving
    // its slot for NewRect; releasing a page already at zero does nothing.
    if (page.Pieces > 0 && --page.Pieces == 0) {
        page = TGAtlas{};
    }
}

int TGTexturePack::LivePageCount() const {
    return static_cast<int>(std::count_if(FTextures.begin(), FTextures.end(),
                                          [](const TGAtlas& page) { return page.Texture != nullptr; }));
}

// Cuts each live page whose placements end no lower than three quarters of its height down to its
// lowest footprint's bottom: a 1024-row page used to row 700 shrinks to 700, since 700 is within
// 1024 - 256 = 768, while one used to 800 keeps its height.
void TGTexturePack::FitPagesToContent() {
    for (TGAtlas& page : FTextures) {
        if (!page.Texture) {
            continue;
        }
        // The ring of repeated edge texels below the lowest placement lies within its footprint.
        const int height = page.Allocator.UsedBottom();
        if (height > page.Texture->Height() - page.Texture->Height() / 4) {
            continue;
        }
        // The texture is resized before the allocator is limited, so no later placement lands in
        // rows the new texture lacks.
        ResizePage(page, height);
        page.Allocator.LimitHeight(height - FSpacing);
    }
}

// Brings every live page shorter than the pack height back to full height, copying its texels and
// reopening its allocator; the result tells NewRect whether retrying is worth it.
bool TGTexturePack::GrowFittedPages() {
    bool grown = false;
    for (TGAtlas& page : FTextures) {
        if (page.Texture && page.Texture->Height() < FTextureHeight) {
            ResizePage(page, FTextureHeight);
            page.Allocator.ExtendHeight(UsableHeight());
            grown = true;
        }
    }
    return grown;
}

// Makes a texture of the new height and copies the rows both share, one row at a time because the
// two pitches may differ; rows past the old height are left as the device made them.
void TGTexturePack::ResizePage(TGAtlas& page, int height) {
    const int width = page.Texture->Width();
    PGTexture resized = FDevice.CreateTexture(width, height, FFormat, FRenderTarget);
    const TGRect rows{0, 0, width, std::min(height, page.Texture->Height())};
    {
        TGLockGuard from(*page.Texture, false, &rows);
        TGLockGuard to(*resized, true, &rows);
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(BytesPerPixel(FFormat));
        for (int y = 0; y < rows.Bottom; ++y) {
            std::memcpy(to.Locked.Bits + static_cast<ptrdiff_t>(y) * to.Locked.Pitch,
                        from.Locked.Bits + static_cast<ptrdiff_t>(y) * from.Locked.Pitch, rowBytes);
        }
    }
    // The locks closed at the end of the block above, before the old texture is replaced.
    page.Texture = std::move(resized);
}

// Throws for an index outside the slot list; a freed slot is still in range and gives an atlas
// without a texture.
TGTexturePack::TGAtlas& TGTexturePack::AtlasAt(int index, const char* context) {
    if (index < 0 || index >= TextureCount()) {
        throw EGError(context, qm::Format("texture index %d out of 0..%d", index, TextureCount() - 1));
    }
    return FTextures[static_cast<size_t>(index)];
}

// Shares the non-const bounds check; the cast only removes the const this method adds.
const TGTexturePack::TGAtlas& TGTexturePack::AtlasAt(int index, const char* context) const {
    return const_cast<TGTexturePack*>(this)->AtlasAt(index, context);
}

// A freed slot reports the pack's full page size.
int TGTexturePack::PageWidth(int index) const {
    const TGAtlas& page = AtlasAt(index, "TGTexturePack.PageWidth");
    return page.Texture ? page.Texture->Width() : FTextureWidth;
}

int TGTexturePack::PageHeight(int index) const {
    const TGAtlas& page = AtlasAt(index, "TGTexturePack.PageHeight");
    return page.Texture ? page.Texture->Height() : FTextureHeight;
}

const PGTexture& TGTexturePack::Texture(int index) const {
    return AtlasAt(index, "TGTexturePack.GetTexture").Texture;
}

const TGRectAllocator& TGTexturePack::Allocator(int index) const {
    return AtlasAt(index, "TGTexturePack.GetAllocator").Allocator;
}

TGLockedRect TGTexturePack::Lock(int index, const TGRect* rect, bool writable) {
    return AtlasAt(index, "TGTexturePack.Lock").Texture->Lock(rect, writable);
}

void TGTexturePack::Unlock(int index) {
    AtlasAt(index, "TGTexturePack.Unlock").Texture->Unlock();
}

// Writes each live page as an uncompressed 32-bit bitmap named from base and the slot index in two
// digits: base "atlas" and slot 3 give "atlas03.bmp". Freed slots are skipped, leaving gaps in the
// numbers; a page of another format throws.
void TGTexturePack::ExportMaps(const std::string& base) const {
    for (size_t i = 0; i < FTextures.size(); ++i) {
        if (!FTextures[i].Texture) {
            continue;
        }
        IGTexture& texture = *FTextures[i].Texture;
        if (texture.Format() != pfA8R8G8B8) {
            throw EGError::Failed("TGTexturePack.ExportMaps");
        }
        int width = texture.Width();
        int height = texture.Height();
        auto rowBytes = static_cast<uint32_t>(width) * 4;
        uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
        // The 14-byte file header and the 40-byte info header precede the texels.
        constexpr uint32_t HeaderBytes = 14 + 40;
        std::string bmp;
        bmp.reserve(HeaderBytes + imageBytes);
        bmp += "BM";
        AppendLE(bmp, HeaderBytes + imageBytes, 4);
        AppendLE(bmp, 0, 4);
        AppendLE(bmp, HeaderBytes, 4);
        AppendLE(bmp, 40, 4);
        AppendLE(bmp, static_cast<uint32_t>(width), 4);
        AppendLE(bmp, static_cast<uint32_t>(height), 4); // positive: rows bottom-up
        AppendLE(bmp, 1, 2);
        AppendLE(bmp, 32, 2);
        AppendLE(bmp, 0, 4); // uncompressed
        AppendLE(bmp, imageBytes, 4);
        AppendLE(bmp, 2835, 4); // 72 dpi
        AppendLE(bmp, 2835, 4);
        AppendLE(bmp, 0, 4);
        AppendLE(bmp, 0, 4);
        {
            // The texels are little-endian A8R8G8B8 words, which is the bitmap's B, G, R, A.
            TGLockGuard lock(texture, false);
            for (int y = height - 1; y >= 0; --y) {
                bmp.append(reinterpret_cast<const char*>(lock.Locked.Bits) +
                               static_cast<size_t>(y) * lock.Locked.Pitch,
                           rowBytes);
            }
        }
        WriteFileAtomic(base + qm::Format("%02zu", i) + ".bmp", bmp);
    }
}

// The record is a header, every page's allocator, the placement log, then each page again with its
// allocator, row size and texel rows.
void TGTexturePack::Write(TGTaggedWriter& out) const {
    // A record lists every slot with its texels; a freed page has none to give.
    if (LivePageCount() != TextureCount()) {
        throw EGError("TGTexturePack.Write", "the pack has freed pages");
    }
    out.WriteInteger(FFormat);
    out.WriteInteger(FSpacing);
    out.WriteBoolean(FRenderTarget);
    out.WriteInteger(FTextureWidth);
    out.WriteInteger(FTextureHeight);

    out.WriteInteger(TextureCount());
    for (const TGAtlas& atlas : FTextures) {
        atlas.Allocator.Write(out);
    }
    out.WriteInteger(static_cast<int32_t>(FLog.size()));
    for (const TGPackLogEntry& entry : FLog) {
        out.WriteBoolean(entry.NewTexture);
        out.WriteInteger(entry.TextureIndex);
        out.WriteInteger(entry.Rect.Top);
        out.WriteInteger(entry.Rect.Left);
        out.WriteInteger(entry.Rect.Right);
        out.WriteInteger(entry.Rect.Bottom);
    }

    out.WriteInteger(TextureCount());
    for (const TGAtlas& atlas : FTextures) {
        atlas.Allocator.Write(out);
        IGTexture& texture = *atlas.Texture;
        // The texture's own format: the device may have fallen back to 32 bits.
        size_t rowBytes =
            static_cast<size_t>(texture.Width()) * static_cast<size_t>(BytesPerPixel(texture.Format()));
        // The row size is the tight width times bytes per pixel, which Read compares with the
        // locked pitch of the texture it makes.
        out.WriteInteger(static_cast<int32_t>(rowBytes));
        TGLockGuard lock(texture, false);
        for (int y = 0; y < texture.Height(); ++y) {
            out.WriteRaw(lock.Locked.Bits + static_cast<size_t>(y) * lock.Locked.Pitch, rowBytes);
        }
    }
}

// Reads into locals and assigns the fields only at the end, so a throw leaves the pack's fields as
// they were. The replay cursor returns to 0, so sprites read afterwards get their placements from
// the log through NewRect.
void TGTexturePack::Read(TGTaggedReader& in) {
    const char* context = "TGTexturePack.Read";
    size_t start = in.Position();
    int format = in.ReadInteger();
    int spacing = in.ReadInteger();
    bool renderTarget = in.ReadBoolean();
    int width = in.ReadInteger();
    int height = in.ReadInteger();
    // The format must lie in the pfA4R4G4B4..pfA8R8G8B8 range of values, and each side must be a
    // power of two, not above the pack maximum and larger than the spacing.
    if (format < pfA4R4G4B4 || format > pfA8R8G8B8 || spacing < 0 || !IsPowerOfTwo(width) ||
        !IsPowerOfTwo(height) || width > TGGraphicsDevice::MaxPackTextureSize ||
        height > TGGraphicsDevice::MaxPackTextureSize || width <= spacing || height <= spacing) {
        throw EGError(context, qm::Format("invalid pack header at position %zu", start));
    }

    // The layout block's allocators are stored again with the textures; those are the ones kept.
    size_t layoutCount = ReadCount(in, context, MinAllocatorBytes);
    for (size_t i = 0; i < layoutCount; ++i) {
        TGRectAllocator::Read(in);
    }
    // Each count is checked against the bytes left before it sizes a vector.
    std::vector<TGPackLogEntry> log(ReadCount(in, context, MinLogEntryBytes));
    for (TGPackLogEntry& entry : log) {
        entry.NewTexture = in.ReadBoolean();
        entry.TextureIndex = in.ReadInteger();
        entry.Rect.Top = in.ReadInteger();
        entry.Rect.Left = in.ReadInteger();
        entry.Rect.Right = in.ReadInteger();
        entry.Rect.Bottom = in.ReadInteger();
        // Sprites placed again by the log draw from these rectangles.
        if (!FitsIn(entry.Rect, width, height)) {
            throw EGError(context,
                          qm::Format("log entry %zu places (%d,%d)-(%d,%d) outside a %dx%d texture",
                                     static_cast<size_t>(&entry - log.data()), entry.Rect.Left,
                                     entry.Rect.Top, entry.Rect.Right, entry.Rect.Bottom, width, height));
        }
    }

    // Each texture is made at the header's size and format, then filled from the stored rows.
    std::vector<TGAtlas> textures(ReadCount(in, context, MinAtlasBytes));
    for (TGAtlas& atlas : textures) {
        atlas.Allocator = TGRectAllocator::Read(in);
        int pitch = in.ReadInteger();
        atlas.Texture = FDevice.CreateTexture(width, height, format, renderTarget);
        TGLockGuard lock(*atlas.Texture, true);
        // The stored row size must equal the locked pitch of the new texture, or reading stops
        // with an error.
        if (lock.Locked.Pitch != pitch) {
            throw EGError::Failed("TTexturePack.ReadTexture");
        }
        size_t rowBytes = static_cast<size_t>(pitch);
        std::string_view rows = in.ReadRaw(rowBytes * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::memcpy(lock.Locked.Bits + static_cast<size_t>(y) * rowBytes, rows.data() + y * rowBytes,
                        rowBytes);
        }
    }
    // Texture indexes are checked only here, once the number of textures is known.
    for (const TGPackLogEntry& entry : log) {
        if (entry.TextureIndex < 0 || static_cast<size_t>(entry.TextureIndex) >= textures.size()) {
            throw EGError(context, qm::Format("log entry for missing texture %d", entry.TextureIndex));
        }
    }

    // Nothing was stored in the pack before this point.
    FFormat = format;
    FSpacing = spacing;
    FRenderTarget = renderTarget;
    FTextureWidth = width;
    FTextureHeight = height;
    FTextures = std::move(textures);
    FLog = std::move(log);
    FReplayCursor = 0;
}

} // namespace qm
