// The font database, filled on a thread of its own at start-up.
#include <QFontDatabase>
#include <QStringList>
#include <system_error>
#include <thread>

#include "platform/qt/qt_fonts.h"

namespace lundrove::platform::qt {
namespace {

// Qt guards the database with one lock: a text measured on the program's
// thread while the filling runs waits for it, and finds it whole.
class DatabaseFiller {
 public:
  DatabaseFiller() = default;
  DatabaseFiller(const DatabaseFiller&) = delete;
  DatabaseFiller& operator=(const DatabaseFiller&) = delete;
  ~DatabaseFiller() { finish(); }

  void start() {
    if (started_) {
      return;
    }
    started_ = true;
    try {
      thread_ = std::thread([] { (void)QFontDatabase::families(); });
    } catch (const std::system_error&) {
      // No thread: the database is filled where a text first needs it.
    }
  }

  void finish() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  bool started_ = false;
  std::thread thread_;
};

DatabaseFiller& filler() {
  static DatabaseFiller instance;
  return instance;
}

}  // namespace

void startFillingFontDatabase() {
  filler().start();
}

void finishFillingFontDatabase() {
  filler().finish();
}

}  // namespace lundrove::platform::qt
