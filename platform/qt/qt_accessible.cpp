// The screen reader's view of the layer's static controls: a text static is
// read as its name (its text when it has no other) and a picture static as
// a graphic; both carry the value the shell gives them. A value that is a
// number (the file counter's) is also the number of a value interface: that
// is what the desktop's accessibility bus hands a screen reader as a value.
#include "platform/qt/qt_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QString>
#include <QVariant>

namespace lundrove::platform::qt {
namespace {

constexpr char kStaticKind[] = "lundroveStatic";  // "text" or "picture"
constexpr char kStaticValue[] = "lundroveValue";

class StaticAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  StaticAccessible(QWidget* label, bool picture)
      : QAccessibleWidget(label, picture ? QAccessible::Graphic : QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface && number().isValid()) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // A value read, never set: the count is the program's.
  QVariant currentValue() const override { return number(); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return number(); }
  QVariant minimumValue() const override { return number(); }
  QVariant minimumStepSize() const override { return 0; }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) {
      return widget()->property(kStaticValue).toString();
    }
    if (kind == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      if (!name.isEmpty()) {
        return name;
      }
      if (const auto* label = qobject_cast<const QLabel*>(widget())) {
        return label->text();
      }
    }
    return QAccessibleWidget::text(kind);
  }

 private:
  // The value as a whole number; invalid when it is none.
  QVariant number() const {
    bool isNumber = false;
    const qlonglong value = widget()->property(kStaticValue).toString().toLongLong(&isNumber);
    return isNumber ? QVariant(value) : QVariant();
  }
};

QAccessibleInterface* staticFactory(const QString& className, QObject* object) {
  if (className != QStringLiteral("QLabel") || object == nullptr || !object->isWidgetType()) {
    return nullptr;
  }
  const QVariant kind = object->property(kStaticKind);
  if (!kind.isValid()) {
    return nullptr;
  }
  return new StaticAccessible(static_cast<QWidget*>(object),
                              kind.toString() == QStringLiteral("picture"));
}

}  // namespace

void installAccessibleFactories() {
  QAccessible::installFactory(staticFactory);
}

void markStatic(QWidget& label, bool picture) {
  label.setProperty(kStaticKind, picture ? QStringLiteral("picture") : QStringLiteral("text"));
}

void setStaticValue(QWidget& label, const QString& value) {
  label.setProperty(kStaticValue, value);
  // A screen reader that listens hears the new value.
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(&label, value);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace lundrove::platform::qt
