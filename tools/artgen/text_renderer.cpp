/*
 * Draws a line of text with FreeType onto an oversized grey canvas, glyph by glyph along one
 * baseline, then cuts out the ink. The pen runs in 1/64 pixels, its fraction passed to FreeType
 * and its whole part used to place the bitmap. All calls of a renderer share one face, whose size
 * and transform are set anew for each text.
 */
#include "tools/artgen/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace lundrove::artgen {

// The face goes first because it belongs to the library. The null checks let a half-opened state
// be destroyed, which is how open() cleans up when it fails.
struct TextRenderer::State {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~State() {
    if (face != nullptr) {
      FT_Done_Face(face);
    }
    if (library != nullptr) {
      FT_Done_FreeType(library);
    }
  }
};

TextRenderer::TextRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, since unique_ptr must be able to delete it.
TextRenderer::TextRenderer(TextRenderer&&) noexcept = default;
TextRenderer& TextRenderer::operator=(TextRenderer&&) noexcept = default;
TextRenderer::~TextRenderer() = default;

std::optional<TextRenderer> TextRenderer::open(const std::filesystem::path& font) {
  auto state = std::make_unique<State>();
  if (FT_Init_FreeType(&state->library) != 0) {
    return std::nullopt;
  }
  if (FT_New_Face(state->library, font.c_str(), 0, &state->face) != 0) {
    return std::nullopt;
  }
  return TextRenderer(std::move(state));
}

namespace {

// Copies one rendered glyph into `canvas` with its origin at (originX, baselineY).
void blitGlyph(GrayImage& canvas, const FT_GlyphSlot slot, int originX, int baselineY) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const int left = originX + slot->bitmap_left;
  // bitmap_top counts upwards from the baseline, while canvas rows count downwards.
  const int top = baselineY - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      std::uint8_t value = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // One bit per pixel, highest bit first: column 10 is mask 0x20 of byte 1.
        value = (line[col / 8] & (0x80u >> (col % 8))) != 0 ? 255 : 0;
      } else {
        value = line[col];
      }
      const int x = left + static_cast<int>(col);
      const int y = top + static_cast<int>(row);
      if (value != 0 && canvas.contains(x, y)) {
        // Taking the maximum keeps earlier ink where neighbouring glyph boxes overlap.
        canvas.at(x, y) = std::max(canvas.at(x, y), value);
      }
    }
  }
}

// The ink's bounding box of `canvas` cut out; nullopt when there is no ink.
std::optional<RenderedText> cropToInk(const GrayImage& canvas, int baselineY) {
  int minX = canvas.width, minY = canvas.height, maxX = -1, maxY = -1;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (canvas.at(x, y) != 0) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  // Empty text or nothing but spaces ends here.
  if (maxX < 0) {
    return std::nullopt;
  }
  RenderedText out;
  out.coverage = GrayImage(maxX - minX + 1, maxY - minY + 1);
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      out.coverage.at(x - minX, y - minY) = canvas.at(x, y);
    }
  }
  out.baselineFromTop = baselineY - minY;
  return out;
}

}  // namespace

std::optional<RenderedText> TextRenderer::render(std::u32string_view text, double pixelSize,
                                                 double xScale, bool monochrome) const {
  FT_Face face = state_->face;
  const auto size26 = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0));
  // At 72 dpi a point is a pixel, so 12.5 pixels are passed as 800.
  if (FT_Set_Char_Size(face, 0, size26, 72, 72) != 0) {
    return std::nullopt;
  }
  // Leaves space for overhang: at 12 pixels the margin is 16, the baseline 32 and the canvas
  // height 64.
  const int margin = static_cast<int>(pixelSize) + 4;
  const int baselineY = 2 * margin;
  const int width =
      static_cast<int>(static_cast<double>(text.size()) * pixelSize * std::max(1.0, xScale)) +
      4 * margin;
  GrayImage canvas(width, 4 * margin);

  FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(xScale * 65536.0)), 0, 0, 0x10000};
  const FT_Int32 flags = monochrome ? (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)
                                    : (FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
  FT_Pos penX = 0;  // 26.6
  for (char32_t c : text) {
    // A pen at 650 gives whole pixel 10 and a shift of 10/64.
    FT_Vector delta{penX & 63, 0};
    FT_Set_Transform(face, &matrix, &delta);
    if (FT_Load_Char(face, c, flags) != 0) {
      return std::nullopt;
    }
    blitGlyph(canvas, face->glyph, margin + static_cast<int>(penX >> 6), baselineY);
    // FreeType has already put the advance through the matrix, so xScale must not be applied
    // again.
    penX += face->glyph->advance.x;
  }
  FT_Set_Transform(face, nullptr, nullptr);
  return cropToInk(canvas, baselineY);
}

}  // namespace lundrove::artgen
