#pragma once

#include <cstdint>

namespace lundrove::display {}  // namespace lundrove::display
