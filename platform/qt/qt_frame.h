#pragma once

// The widget of a top-level window: an optional menu bar over a client area.
// The close box never closes it; it reports the request instead.

#include <QCloseEvent>
#include <QResizeEvent>
#include <QWidget>
#include <functional>
#include <utility>

namespace lundrove::platform::qt {

class FrameWidget final : public QWidget {
 public:
  explicit FrameWidget(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags) {}

  void setCloseRequest(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  void setResized(std::function<void()> onResize) { onResize_ = std::move(onResize); }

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

 private:
  std::function<void()> onClose_;
  std::function<void()> onResize_;
};

}  // namespace lundrove::platform::qt
