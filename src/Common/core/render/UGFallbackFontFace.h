#pragma once

#include "UGFontRasterizer.h"

#include <memory>
#include <vector>

namespace qm {

// A face that borrows the characters it lacks from other faces: a name written in Han, kana,
// Hangul or with emoji is drawn by the first face of the chain that has each character, in the
// primary face's lines. The fallback faces are opened only when a character first needs them,
// since they are large and most texts never do. A character no face has is drawn as a box,
// and the invisible marks that only shape a neighbour (variation selectors, the zero-width
// joiner) take no room instead of showing one.
class TGFallbackFontFace : public IGFontFace {
public:
    // The fallbacks are asked in order; each is opened with the primary's pixel height. The
    // rasteriser must outlive the face.
    TGFallbackFontFace(IGFontRasterizer& rasterizer, std::unique_ptr<IGFontFace> primary,
                       std::vector<TGRasterRequest> fallbacks);

    TGFaceMetrics Metrics() const override;
    bool HasGlyph(char32_t code) const override;
    TGGlyphBitmap RenderGlyph(char32_t code) override;

    // A code point that shapes its neighbours and has no ink of its own.
    static bool IsInvisibleMark(char32_t code);
    // The box drawn for a character no face has, for a face whose own sign for it is blank.
    static TGGlyphBitmap MissingBox(char32_t code, const TGFaceMetrics& metrics);

private:
    // One face of the chain after the primary, opened on first use.
    struct TGFallback {
        TGRasterRequest Request;
        std::unique_ptr<IGFontFace> Face;
        // Set when the file could not be opened, so that it is tried once only.
        bool Failed = false;
    };

    // The face that draws the character, none when no face of the chain has it.
    IGFontFace* FaceFor(char32_t code) const;
    IGFontFace* Open(TGFallback& fallback) const;

    IGFontRasterizer& FRasterizer;
    std::unique_ptr<IGFontFace> FPrimary;
    mutable std::vector<TGFallback> FFallbacks;
};

} // namespace qm
