#pragma once

// The widget of a top-level window: an optional menu bar over a client area.
// The close box never closes it; it reports the request instead. When it
// takes dropped files, it reports their paths.

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <utility>

namespace lundrove::platform::qt {

class FrameWidget final : public QWidget {
 public:
  explicit FrameWidget(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags) {}

  void setCloseRequest(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  void setResized(std::function<void()> onResize) { onResize_ = std::move(onResize); }
  // Takes drops of files and reports their absolute paths; an empty
  // function refuses every drop again.
  void setFilesDropped(std::function<void(const QStringList&)> onDrop) {
    onDrop_ = std::move(onDrop);
    setAcceptDrops(static_cast<bool>(onDrop_));
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (onClose_) {
      onClose_();
    }
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (onResize_) {
      onResize_();  // a sizable window keeps its menu bar and client area in place
    }
  }
  void dragEnterEvent(QDragEnterEvent* event) override { answerDrag(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { answerDrag(event); }
  void dropEvent(QDropEvent* event) override {
    if (!answerDrag(event)) {
      return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
      paths.append(url.toLocalFile());
    }
    onDrop_(paths);
  }

 private:
  // Files only, every one of them local, and never while a modal dialog
  // waits. Taken as a copy: a move would let the source delete its files.
  bool answerDrag(QDropEvent* event) {
    const bool takes = onDrop_ && QApplication::activeModalWidget() == nullptr &&
                       (event->possibleActions() & Qt::CopyAction) != 0 && onlyLocalFiles(event);
    if (takes) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
    return takes;
  }
  static bool onlyLocalFiles(const QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
      return false;
    }
    for (const QUrl& url : data->urls()) {
      if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
        return false;
      }
    }
    return true;
  }

  std::function<void()> onClose_;
  std::function<void()> onResize_;
  std::function<void(const QStringList&)> onDrop_;
};

}  // namespace lundrove::platform::qt
