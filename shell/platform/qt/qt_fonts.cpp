// Font choices of the Qt backend.
#include "shell/platform/qt/qt_fonts.h"

namespace lundrove::platform {
namespace {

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

QFont dialogFont(const QString& typeface, int pointSize) {
  // "MS Sans Serif", "MS Shell Dlg" and any other face map to the one sans
  // serif face that is known to be installed.
  (void)typeface;
  return dejaVuSans(pointSize);
}

}  // namespace lundrove::platform
