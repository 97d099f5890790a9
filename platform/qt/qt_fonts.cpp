// Font choices of the Qt backend.
#include "platform/qt/qt_fonts.h"

namespace lundrove::platform::qt {
namespace {

// Builds the backend's two fonts from one face with full hinting; a size of zero or less becomes
// 8, so dialogFont(0) equals defaultGuiFont().
QFont dejaVuSans(int pointSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(pointSize > 0 ? pointSize : 8);
  font.setStyleHint(QFont::SansSerif);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace

QFont defaultGuiFont() {
  return dejaVuSans(8);
}

QFont dialogFont(int pointSize) {
  return dejaVuSans(pointSize);
}

}  // namespace lundrove::platform::qt
