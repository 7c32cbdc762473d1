/*
 * Rasterises the glyphs of one font file through FreeType into single-channel texture atlases, one
 * per pixel height, and lays labels out as quads that point into them. GetAtlas adds a text's code
 * points to the set kept for that height and rebuilds the whole atlas when one is new; Layout then
 * walks the same text with that atlas. The maps of atlases, code points and last uses share the
 * pixel height as key. A GL context must be current wherever an atlas is built, replaced or
 * dropped.
 */
#include "KOVGLFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {
// Sizes above this are poster sizes; at most that many of their atlases are kept.
constexpr int LargeAtlasHeight = 256;
constexpr size_t KeptLargeAtlases = 4;
// Atlas widths: room for a few of the widest glyphs a shelf, within the largest texture.
constexpr int MinAtlasWidth = 1024;
constexpr int GlyphsPerShelf = 4;

struct Bitmap {
    KOVGLGlyph glyph;
    std::vector<unsigned char> pixels;
};

// A glyph that fails to load comes back with zero size and zero advance. BuildAtlas still records
// it, so Layout finds it, draws nothing and leaves the pen where it was.
Bitmap Rasterise(FT_Face face, char32_t codepoint) {
    Bitmap bitmap;
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return bitmap;
    const FT_GlyphSlot slot = face->glyph;
    bitmap.glyph.width = static_cast<int>(slot->bitmap.width);
    bitmap.glyph.height = static_cast<int>(slot->bitmap.rows);
    bitmap.glyph.left = slot->bitmap_left;
    bitmap.glyph.top = slot->bitmap_top;
    // FreeType gives the advance in 64ths of a pixel; adding 32 before the shift rounds to the
    // nearest pixel: 680 becomes 712 >> 6 = 11.
    bitmap.glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    bitmap.pixels.resize(static_cast<size_t>(bitmap.glyph.width) * static_cast<size_t>(bitmap.glyph.height));
    for (int row = 0; row < bitmap.glyph.height; ++row) {
        // The pitch, not the width, leads from row to row, since FreeType may pad its rows; the
        // copy is packed without gaps, as BuildAtlas expects.
        const unsigned char* source = slot->bitmap.buffer + static_cast<ptrdiff_t>(row) * slot->bitmap.pitch;
        std::copy(source, source + bitmap.glyph.width,
                  bitmap.pixels.begin() + static_cast<ptrdiff_t>(row) * bitmap.glyph.width);
    }
    return bitmap;
}
} // namespace

// A failure in either step leaves _face null, which IsValid reports and GetAtlas answers with
// null. The library is stored before the face is opened, so the destructor frees it even when the
// file is no font.
KOVGLFont::KOVGLFont(const char* path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    _library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) == 0)
        _face = face;
}

// The face goes before the library, because FT_Done_FreeType also destroys the faces still open
// and a later FT_Done_Face would use freed memory.
KOVGLFont::~KOVGLFont() {
    _atlases.clear();
    if (_face)
        FT_Done_Face(static_cast<FT_Face>(_face));
    if (_library)
        FT_Done_FreeType(static_cast<FT_Library>(_library));
}

std::vector<char32_t> KOVGLFont::DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            out.push_back(U'?'); // malformed byte: shown, never read past
            ++i;
            continue;
        }
        // The shift leaves just the lead byte's payload bits: mask 0x1F for length 2, 0x0F for 3,
        // 0x07 for 4. So C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t codepoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            codepoint =
                (codepoint << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(codepoint);
        i += static_cast<size_t>(length);
    }
    return out;
}

int KOVGLFont::PixelSizeOf(float height) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also gives 0.
    if (!(height > 0.f))
        return 0;
    // Limiting before rounding keeps huge and infinite heights within lround's range: 17.5 gives
    // 18, infinity gives 2048.
    return static_cast<int>(std::lround(std::min(height, static_cast<float>(MaxPixelHeight))));
}

// The returned pointer stays owned by the font and holds until a later call rebuilds or evicts
// this height, so a caller should not keep it across calls.
const KOVGLGlyphAtlas* KOVGLFont::GetAtlas(int pixelHeight, const std::string& text) {
    if (!_face || pixelHeight < 1 || pixelHeight > MaxPixelHeight)
        return nullptr;
    // This set only grows while the height is held. A code point whose glyph did not fit is
    // therefore not new the next time and does not force a rebuild on every call.
    std::set<char32_t>& known = _codepoints[pixelHeight];
    bool missing = !_atlases.count(pixelHeight);
    for (char32_t codepoint : DecodeUtf8(text))
        missing |= known.insert(codepoint).second;
    if (missing)
        _atlases[pixelHeight] = BuildAtlas(pixelHeight, known);
    _lastUse[pixelHeight] = ++_uses;
    // Only a new atlas can take the large ones past their bound.
    if (missing && pixelHeight > LargeAtlasHeight)
        ForgetOldLargeAtlases(pixelHeight);
    return _atlases[pixelHeight].get();
}

// Each round evicts the least recently used large atlas other than keptHeight, until four remain.
// With 300, 400, 500 and 600 held and 700 just built, one round drops whichever of the first four
// was used longest ago.
void KOVGLFont::ForgetOldLargeAtlases(int keptHeight) {
    for (;;) {
        size_t large = 0;
        // Zero can stand for "none found" because GetAtlas admits no height below 1.
        int oldest = 0;
        for (const auto& entry : _atlases) {
            if (entry.first <= LargeAtlasHeight)
                continue;
            ++large;
            if (entry.first != keptHeight && (oldest == 0 || _lastUse[entry.first] < _lastUse[oldest]))
                oldest = entry.first;
        }
        if (large <= KeptLargeAtlases || oldest == 0)
            return;
        // The three entries go together: a code point set left behind would make the next atlas of
        // this height carry all the old glyphs again.
        _atlases.erase(oldest);
        _codepoints.erase(oldest);
        _lastUse.erase(oldest);
    }
}

std::unique_ptr<KOVGLGlyphAtlas> KOVGLFont::BuildAtlas(int pixelHeight,
                                                       const std::set<char32_t>& codepoints) {
    auto face = static_cast<FT_Face>(_face);
    // The one face serves every height, so the size must be set before its metrics are read or
    // glyphs rendered.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    auto atlas = std::make_unique<KOVGLGlyphAtlas>();
    // Both metrics are rounded up from 64ths so that no part of a line is cut: 1210 gives 1273 >>
    // 6 = 19. FreeType's descender is negative below the baseline, hence the sign change.
    atlas->ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    atlas->descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const int maxHeight = std::max(1, std::min<int>(maxTexture, 16384));
    // Up to height 256 the minimum of 1024 decides; height 512 gives 4 * 512 = 2048, unless the
    // texture limit is smaller.
    const int atlasWidth = std::min(maxHeight, std::max(MinAtlasWidth, GlyphsPerShelf * pixelHeight));
    // Shelf packing, one pixel of space between glyphs so texel reads never bleed.
    std::vector<Bitmap> bitmaps;
    int x = 1, y = 1, shelf = 0;
    for (char32_t codepoint : codepoints) {
        Bitmap bitmap = Rasterise(face, codepoint);
        if (bitmap.glyph.width + 2 > atlasWidth)
            continue;
        if (x + bitmap.glyph.width + 1 > atlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        // Skipping instead of stopping lets a later, shorter glyph still find room on this shelf.
        if (y + bitmap.glyph.height + 1 > maxHeight)
            continue; // the atlas is full: this glyph is not drawn
        bitmap.glyph.atlasX = x;
        bitmap.glyph.atlasY = y;
        x += bitmap.glyph.width + 1;
        shelf = std::max(shelf, bitmap.glyph.height);
        atlas->glyphs[codepoint] = bitmap.glyph;
        bitmaps.push_back(std::move(bitmap));
    }
    // The limit matters when a new shelf was opened but its glyph did not fit: y may then already
    // equal maxHeight.
    const int height = std::min(y + shelf + 1, maxHeight);
    std::vector<unsigned char> pixels(static_cast<size_t>(atlasWidth) * static_cast<size_t>(height), 0);
    for (const Bitmap& bitmap : bitmaps)
        for (int row = 0; row < bitmap.glyph.height; ++row)
            std::copy_n(bitmap.pixels.begin() + static_cast<ptrdiff_t>(row) * bitmap.glyph.width,
                        bitmap.glyph.width,
                        pixels.begin() + static_cast<ptrdiff_t>(bitmap.glyph.atlasY + row) * atlasWidth +
                            bitmap.glyph.atlasX);
    atlas->texture = KOVGLMakeTexture();
    glBindTexture(GL_TEXTURE_2D, atlas->texture.Get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return atlas;
}

// The baseline sits descender pixels up, so the label's bottom is at 0: with descender 5, a glyph
// of top 14 and height 14 spans y 5 to 19. The width is the sum of advances, not the extent of the
// ink.
KOVGLTextLayout KOVGLFont::Layout(const KOVGLGlyphAtlas& atlas, const std::string& text) const {
    KOVGLTextLayout layout;
    const int baseline = atlas.descender;
    int pen = 0;
    for (char32_t codepoint : DecodeUtf8(text)) {
        auto it = atlas.glyphs.find(codepoint);
        if (it == atlas.glyphs.end())
            continue;
        const KOVGLGlyph& glyph = it->second;
        // A space has no pixels and gets no quad, yet its advance below still moves the pen.
        if (glyph.width > 0 && glyph.height > 0) {
            const int x0 = pen + glyph.left, y1 = baseline + glyph.top;
            layout.quads.push_back({x0, y1 - glyph.height, x0 + glyph.width, y1, glyph.atlasX, glyph.atlasY});
        }
        pen += glyph.advance;
    }
    layout.width = pen;
    layout.height = atlas.ascender + atlas.descender;
    return layout;
}
