#pragma once

// The windows the backends' tests make, the same for every backend: a
// top-level window of a class at (40, 30), by default of the main window's
// outer size, and a visible control at (7, 28) of a work-screen button's
// size.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace lundrove::platform {

[[nodiscard]] inline WindowParams testWindowParams(std::string className, std::uint32_t style,
                                                   int width = 486, int height = 400,
                                                   WindowHandle owner = {}) {
  WindowParams params;
  params.className = std::move(className);
  params.text = "Lundrove Version 1.0";
  params.style = style;
  params.x = 40;
  params.y = 30;
  params.width = width;
  params.height = height;
  params.parent = owner;
  return params;
}

[[nodiscard]] inline WindowParams testControlParams(WindowHandle parent, std::string className,
                                                    std::uint32_t style, std::uint32_t id = 0,
                                                    std::string text = {},
                                                    std::uint32_t exStyle = 0) {
  WindowParams params;
  params.className = std::move(className);
  params.text = std::move(text);
  params.style = WS_CHILD | WS_VISIBLE | style;
  params.exStyle = exStyle;
  params.x = 7;
  params.y = 28;
  params.width = 160;
  params.height = 25;
  params.parent = parent;
  params.id = id;
  return params;
}

}  // namespace lundrove::platform
