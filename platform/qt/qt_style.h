#pragma once

// The style the program's widgets are drawn with: Fusion, some of whose
// standard icons are read only when first drawn.

#include <QStyle>

namespace lundrove::platform::qt {

// A new style, for QApplication::setStyle (which takes it).
[[nodiscard]] QStyle* createClassicStyle();

}  // namespace lundrove::platform::qt
