/*
 * Draws each character with the first face that has it: the primary face, then the fallback faces
 * in their given order. Each fallback face is opened only when a lookup first reaches it, and a
 * face that fails to open is logged and skipped from then on. A character no face has gets one of
 * three results. Zero-width marks and skin-tone modifiers get an empty bitmap. Otherwise the
 * primary's own sign is used if it has ink, and an outlined box is drawn if it does not. Metrics
 * always come from the primary face.
 */
#include "UGFallbackFontFace.h"

#include "UGError.h"

#include <algorithm>
#include <cstdio>

namespace qm {

namespace {

constexpr char32_t ZeroWidthJoiner = 0x200D;
constexpr char32_t ZeroWidthNonJoiner = 0x200C;
constexpr char32_t FirstVariationSelector = 0xFE00;
constexpr char32_t LastVariationSelector = 0xFE0F;
constexpr char32_t FirstSupplementSelector = 0xE0100;
constexpr char32_t LastSupplementSelector = 0xE01EF;
// The skin-tone modifiers an emoji name may carry after a face that has no coloured forms.
constexpr char32_t FirstSkinTone = 0x1F3FB;
constexpr char32_t LastSkinTone = 0x1F3FF;

bool InRange(char32_t code, char32_t first, char32_t last) {
    return code >= first && code <= last;
}

} // namespace

TGFallbackFontFace::TGFallbackFontFace(IGFontRasterizer& rasterizer, std::unique_ptr<IGFontFace> primary,
                                       std::vector<TGRasterRequest> fallbacks)
    : FRasterizer(rasterizer), FPrimary(std::move(primary)) {
    if (!FPrimary) {
        throw EGError("TGFallbackFontFace.Create", "No primary face");
    }
    for (TGRasterRequest& request : fallbacks) {
        // Each fallback starts unopened and not failed; Open loads it on demand.
        FFallbacks.push_back({std::move(request), nullptr, false});
    }
}

bool TGFallbackFontFace::IsInvisibleMark(char32_t code) {
    return code == ZeroWidthJoiner || code == ZeroWidthNonJoiner ||
           InRange(code, FirstVariationSelector, LastVariationSelector) ||
           InRange(code, FirstSupplementSelector, LastSupplementSelector);
}

TGGlyphBitmap TGFallbackFontFace::MissingBox(char32_t code, const TGFaceMetrics& metrics) {
    // An outlined rectangle on the baseline, as tall as a capital and half an em wide.
    TGGlyphBitmap box;
    box.Code = code;
    // The minimum of 3 keeps the box visible on tiny faces. Example: Ascent 16 gives Height 12,
    // Width 8, BearingX 1, Advance 10, stroke 1.
    box.Height = std::max(3, metrics.Ascent * 3 / 4);
    box.Width = std::max(3, box.Height * 2 / 3);
    box.BearingX = std::max(1, box.Width / 6);
    box.BearingY = box.Height;
    box.Advance = box.Width + 2 * box.BearingX;
    const int stroke = std::max(1, box.Height / 12);
    box.Coverage.assign(static_cast<size_t>(box.Width) * static_cast<size_t>(box.Height), 0);
    for (int y = 0; y < box.Height; ++y) {
        for (int x = 0; x < box.Width; ++x) {
            // Pixels within stroke of any side form the outline; the interior keeps zero coverage.
            bool edge = x < stroke || y < stroke || x >= box.Width - stroke || y >= box.Height - stroke;
            if (edge) {
                box.Coverage[static_cast<size_t>(y) * static_cast<size_t>(box.Width) +
                             static_cast<size_t>(x)] = 255;
            }
        }
    }
    return box;
}

TGFaceMetrics TGFallbackFontFace::Metrics() const {
    return FPrimary->Metrics();
}

IGFontFace* TGFallbackFontFace::Open(TGFallback& fallback) const {
    // A loaded face or the Failed flag stops any further attempt, so each file is tried at most
    // once and a failure then returns null.
    if (!fallback.Face && !fallback.Failed) {
        try {
            fallback.Face = FRasterizer.OpenFace(fallback.Request);
        } catch (const EGError& error) {
            // A broken face of the system costs the characters only it has, which then show
            // as boxes; the game's own text does not depend on it.
            std::fprintf(stderr, "%s\n", error.what());
            fallback.Failed = true;
        }
    }
    return fallback.Face.get();
}

IGFontFace* TGFallbackFontFace::FaceFor(char32_t code) const {
    // The primary is asked first, so its glyphs win. A character found only in a late fallback
    // also opens every fallback before it.
    if (FPrimary->HasGlyph(code)) {
        return FPrimary.get();
    }
    for (TGFallback& fallback : FFallbacks) {
        IGFontFace* face = Open(fallback);
        if (face && face->HasGlyph(code)) {
            return face;
        }
    }
    return nullptr;
}

bool TGFallbackFontFace::HasGlyph(char32_t code) const {
    return FaceFor(code) != nullptr;
}

TGGlyphBitmap TGFallbackFontFace::RenderGlyph(char32_t code) {
    if (IGFontFace* face = FaceFor(code)) {
        return face->RenderGlyph(code);
    }
    // These marks only shape a neighbour, so they get a bitmap carrying only the code.
    if (IsInvisibleMark(code) || InRange(code, FirstSkinTone, LastSkinTone)) {
        TGGlyphBitmap none;
        none.Code = code;
        return none;
    }
    // The primary's own sign for the character is kept when it has ink; only a blank one becomes
    // the box.
    TGGlyphBitmap sign = FPrimary->RenderGlyph(code);
    if (sign.HasInk()) {
        return sign;
    }
    return MissingBox(code, FPrimary->Metrics());
}

} // namespace qm
