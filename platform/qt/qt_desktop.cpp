// What the desktop hands the program: the file on its command line, files
// dropped on a window; and the current folder those files move it to.
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {

std::optional<HandedPath> QtPlatform::commandLinePath() const {
  return commandLinePath_;
}

void QtPlatform::doAcceptDroppedFiles(WindowHandle window, bool accept) {
  auto* frame = static_cast<FrameWidget*>(live(window).widget.data());
  if (!accept) {
    frame->setFilesDropped({});
    return;
  }
  frame->setFilesDropped([this, window, frame](const QStringList& dropped) {
    std::vector<HandedPath> paths;
    for (const QString& path : dropped) {
      paths.push_back(handedPath(QFileInfo(path).absoluteFilePath()));
    }
    // Handed over once the drag has ended, as the system posts its message:
    // the source is not kept waiting while boxes are open.
    QMetaObject::invokeMethod(
        frame,
        [this, window, paths = std::move(paths)]() mutable {
          deliverDrop(window, std::move(paths));
        },
        Qt::QueuedConnection);
  });
}

void QtPlatform::deliverDrop(WindowHandle window, std::vector<HandedPath> paths) {
  if (repaintFlushes_ > 0) {
    // A repaint during a copy lets pending events through, but no command
    // may run in the middle of one: the drop waits for the loop.
    QWidget* frame = widget(window);
    if (frame != nullptr) {
      QMetaObject::invokeMethod(
          frame,
          [this, window, paths = std::move(paths)]() mutable {
            deliverDrop(window, std::move(paths));
          },
          Qt::QueuedConnection);
    }
    return;
  }
  const DropHandle drop{nextDrop_++};
  drops_.emplace(drop.value, std::move(paths));
  deliver(window, WM_DROPFILES, static_cast<std::uintptr_t>(drop.value), 0);
  drops_.erase(drop.value);
}

std::vector<HandedPath> QtPlatform::droppedFiles(DropHandle drop) const {
  const auto it = drops_.find(drop.value);
  return it != drops_.end() ? it->second : std::vector<HandedPath>{};
}

bool QtPlatform::setCurrentFolderOf(std::string_view path) {
  const std::optional<QString> native = pathToQString(path);
  if (!native || native->isEmpty()) {
    return false;
  }
  return QDir::setCurrent(QFileInfo(*native).absolutePath());
}

}  // namespace lundrove::platform::qt
