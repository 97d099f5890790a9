// The font database, filled on a thread of its own at start-up.
#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/qt/qt_fonts.h"

namespace lundrove::platform::qt {
namespace {

// The thread reads the system's font configuration at once, then, once the
// application exists, fills Qt's database from it. Qt guards the database
// with one lock: a text measured on the program's thread meanwhile waits
// for the filling and finds it whole.
class DatabaseFiller {
 public:
  DatabaseFiller() = default;
  DatabaseFiller(const DatabaseFiller&) = delete;
  DatabaseFiller& operator=(const DatabaseFiller&) = delete;
  ~DatabaseFiller() { finish(); }

  void start() {
    if (thread_.joinable() || finished_) {
      return;
    }
    try {
      thread_ = std::thread([this] { fill(); });
    } catch (const std::system_error&) {
      // No thread: Qt reads and fills everything where a text first needs it.
      std::lock_guard lock(mutex_);
      configured_ = true;
    }
  }

  void applicationExists() {
    tell([this] { applicationExists_ = true; });
  }

  void awaitConfiguration() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return configured_ || !thread_.joinable(); });
  }

  void finish() {
    tell([this] { finished_ = true; });
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  void fill() {
    (void)FcInit();
    tell([this] { configured_ = true; });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return applicationExists_ || finished_; });
    if (!applicationExists_) {
      return;
    }
    lock.unlock();
    (void)QFontDatabase::families();
  }

  template <typename Change>
  void tell(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool configured_ = false;
  bool applicationExists_ = false;
  bool finished_ = false;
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

void letFontDatabaseFill() {
  filler().applicationExists();
}

void awaitFontConfiguration() {
  filler().awaitConfiguration();
}

void finishFillingFontDatabase() {
  filler().finish();
}

}  // namespace lundrove::platform::qt
