#pragma once

// The fonts of the Qt backend: DejaVu Sans stands in for the system's sans
// serif faces so that rendering is the same on every machine.

#include <QFont>
#include <QString>

namespace lundrove::platform {

// DejaVu Sans 8 pt: the default GUI font.
[[nodiscard]] QFont defaultGuiFont();

// The stand-in for a dialog template's typeface at its point size.
[[nodiscard]] QFont dialogFont(const QString& typeface, int pointSize);

}  // namespace lundrove::platform
