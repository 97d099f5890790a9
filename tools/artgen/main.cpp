// Writes the program's artwork: the bitmaps and the icon used by the
// resource script, and the icon sizes of the Linux desktop entry.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/artgen/bmp_writer.h"
#include "tools/artgen/byte_writer.h"
#include "tools/artgen/ico_writer.h"
#include "tools/artgen/pictures.h"
#include "tools/artgen/png_writer.h"
#include "tools/artgen/text_renderer.h"

namespace {

// The font is loaded from this fixed path, and without it the program stops before writing any
// picture.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Empty data counts as an encoding failure, so no empty file is written for it. Each failure is
// reported here, and callers only combine the results.
bool save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "artgen: cannot encode %s\n", path.c_str());
    return false;
  }
  if (!lundrove::artgen::writeFile(path, bytes)) {
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lundrove::artgen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: lundrove_artgen <output folder, e.g. resources/art>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  // Creates the output folder along with icons. Folders that already exist are not an error, so
  // the tool can run again over its own output.
  std::filesystem::create_directories(out / "icons", error);
  if (error) {
    std::fprintf(stderr, "artgen: cannot create %s\n", (out / "icons").c_str());
    return 1;
  }
  const std::optional<TextRenderer> font = TextRenderer::open(kFont);
  if (!font) {
    std::fprintf(stderr, "artgen: cannot load the font %s\n", kFont);
    return 1;
  }
  // Both pictures that need the font are made before the first save, so a caption that does not
  // fit leaves existing files untouched.
  const std::optional<RgbImage> intro = makeIntro(*font);
  const std::optional<IndexedImage> intro2 = makeIntro2(*font);
  if (!intro || !intro2) {
    std::fprintf(stderr, "artgen: the captions or titles could not be rendered to size\n");
    return 1;
  }
  bool ok = save(out / "intro.bmp", encodeBmp24(*intro));
  // save stands to the left of && so that it runs even after an earlier failure. Swapping the
  // operands would skip the remaining files.
  ok = save(out / "intro2.bmp", encodeBmpRle8(*intro2)) && ok;
  for (int digit = 0; digit < 10; ++digit) {
    ok = save(out / ("c" + std::to_string(digit) + ".bmp"), encodeBmp24(makeDigit(digit))) && ok;
  }
  ok = save(out / "lundrove.ico", encodeIco16(makeIcon(32))) && ok;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string name = "lundrove-" + std::to_string(size) + ".png";
    ok = save(out / "icons" / name, encodePng(makeIcon(size))) && ok;
  }
  // Exit code 1 reports that at least one file failed, while 2 is kept for wrong usage.
  return ok ? 0 : 1;
}
