// The contract suite on the Qt backend, on Qt's offscreen platform.
#include "tests/platform/contract/contract_backend.h"

#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::contract {

std::unique_ptr<Platform> makeBackendUnderTest() {
  return qt::makeQtPlatform();
}

}  // namespace lundrove::platform::contract
