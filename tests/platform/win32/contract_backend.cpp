// The contract suite on the Win32 backend, under Wine.
#include "tests/platform/contract/contract_backend.h"

#include "platform/win32/win32_platform.h"

namespace lundrove::platform::contract {

std::unique_ptr<Platform> makeBackendUnderTest() {
  return win32::createWin32Platform();
}

}  // namespace lundrove::platform::contract
