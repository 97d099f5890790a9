// The style the program's widgets are drawn with.
#include "platform/qt/qt_style.h"

#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace lundrove::platform::qt {
namespace {

// A style's standard icon, asked of the style the first time it is drawn
// or measured rather than when it is handed out.
class LateIconEngine final : public QIconEngine {
 public:
  LateIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QIconEngine* clone() const override { return new LateIconEngine(*this); }

 private:
  const QIcon& icon() {
    if (!asked_) {
      asked_ = true;
      if (style_) {
        icon_ = style_->standardIcon(which_);
      }
    }
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  bool asked_ = false;
  QIcon icon_;
};

// Fusion, with the arrows of a tool or menu bar too narrow for its items
// handed out late: every menu bar asks for them when it is made, and
// reading their files makes Qt load every image-format plugin there is to
// learn which one reads them, at start-up, for a button that is seldom
// shown.
class ClassicStyle final : public QProxyStyle {
 public:
  ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (option == nullptr && (which == SP_ToolBarHorizontalExtensionButton ||
                              which == SP_ToolBarVerticalExtensionButton)) {
      return QIcon(new LateIconEngine(baseStyle(), which));
    }
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

QStyle* createClassicStyle() {
  return new ClassicStyle();
}

}  // namespace lundrove::platform::qt
