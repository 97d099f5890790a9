#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/artgen/image.h"

namespace lundrove::artgen {

// One line of text rendered with FreeType and cropped to its ink.
struct RenderedText {
  GrayImage coverage;  // exactly the ink's bounding box
  int baselineFromTop = 0;
};

class TextRenderer {
 public:
  // nullopt when FreeType cannot start or the font cannot be read.
  [[nodiscard]] static std::optional<TextRenderer> open(const std::filesystem::path& font);
  TextRenderer(TextRenderer&&) noexcept;
  TextRenderer& operator=(TextRenderer&&) noexcept;
  ~TextRenderer();

  // `pixelSize` in pixels per em; `xScale` stretches horizontally;
  // `monochrome` renders without anti-aliasing (coverage 0 or 255).
  [[nodiscard]] std::optional<RenderedText> render(std::u32string_view text, double pixelSize,
                                                   double xScale, bool monochrome) const;

 private:
  struct State;
  explicit TextRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace lundrove::artgen
