#pragma once

// What a screen reader finds on the layer's static controls.

#include <QString>

class QWidget;

namespace lundrove::platform::qt {

// Makes the screen reader's view of every static control the layer creates
// come from the layer: its name, and the value set for it. Once per process.
void installAccessibleFactories();

// Marks a static control so that the screen reader's view of it is the
// layer's; `picture` for an SS_BITMAP control. Before it is first shown.
void markStatic(QWidget& label, bool picture);

// The value read after the static's name; empty removes it.
void setStaticValue(QWidget& label, const QString& value);

}  // namespace lundrove::platform::qt
