#pragma once

// The backend the contract suite runs against. The suite is one set of
// sources; each backend's test program compiles it and defines this.

#include <memory>

#include "platform/platform.h"

namespace lundrove::platform::contract {

// A fresh platform of the backend, on the program's own resources (menu and
// keys 501, dialog 400, the bitmap "C0").
[[nodiscard]] std::unique_ptr<Platform> makeBackendUnderTest();

}  // namespace lundrove::platform::contract
