#pragma once

#include "KOVGLHandle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One glyph's place in an atlas and its metrics, in whole pixels (hinted outlines), so that
// a label drawn at an integer pixel position is the same bitmap wherever it lands.
struct KOVGLGlyph {
    int atlasX = 0, atlasY = 0, width = 0, height = 0;
    int left = 0, top = 0, advance = 0;
};

// Glyphs of one pixel size in one R8 texture.
struct KOVGLGlyphAtlas {
    KOVGLTexture texture;
    std::map<char32_t, KOVGLGlyph> glyphs;
    int ascender = 0;  // pixels above the baseline
    int descender = 0; // pixels below the baseline (positive)
};

// A label laid out from its lower-left corner at pixel (0, 0), y up.
struct KOVGLTextLayout {
    struct Quad {
        int x0, y0, x1, y1; // pixels
        int texelX, texelY; // atlas texel at (x0, y1), the quad's top-left corner
    };
    std::vector<Quad> quads;
    int width = 0;
    int height = 0;
};

// The label font (a TrueType file read through FreeType), rasterised on demand per pixel size.
class KOVGLFont {
public:
    explicit KOVGLFont(const char* path);
    ~KOVGLFont();
    KOVGLFont(const KOVGLFont&) = delete;
    KOVGLFont& operator=(const KOVGLFont&) = delete;

    bool IsValid() const { return _face != nullptr; }
    // Label sizes are limited to this many pixels, which a poster's labels scaled with its
    // magnification reach; glyphs are rasterised at the size they are shown, never magnified.
    static constexpr int MaxPixelHeight = 2048;
    // Pixel size of a label's height: rounded, limited to [1, MaxPixelHeight]; 0 for a height
    // that is not a positive number (the label is not drawn).
    static int PixelSizeOf(float height);
    // Atlas of `pixelHeight` holding at least the glyphs of `text` (rebuilt when one is missing);
    // glyphs that no longer fit the largest texture are left out.
    const KOVGLGlyphAtlas* GetAtlas(int pixelHeight, const std::string& text);
    KOVGLTextLayout Layout(const KOVGLGlyphAtlas& atlas, const std::string& text) const;
    // Atlases held now, one per pixel size.
    size_t GetAtlasCount() const { return _atlases.size(); }

    static std::vector<char32_t> DecodeUtf8(const std::string& text);

private:
    std::unique_ptr<KOVGLGlyphAtlas> BuildAtlas(int pixelHeight, const std::set<char32_t>& codepoints);

    void* _library = nullptr; // FT_Library; FreeType stays out of this header
    void* _face = nullptr;    // FT_Face
    // Poster-sized atlases (tens of MiB each) are kept for the few sizes used last only, so
    // that a session of captures at many sizes does not pile them up.
    void ForgetOldLargeAtlases(int keptHeight);

    std::map<int, std::unique_ptr<KOVGLGlyphAtlas>> _atlases;
    std::map<int, std::set<char32_t>> _codepoints;
    std::map<int, uint64_t> _lastUse; // of each size, in GetAtlas calls
    uint64_t _uses = 0;
};
