// The screen reader's view of the layer's static controls: a text static is
// read as its name (its text when it has no other) and a picture static as
// a graphic; both carry the value the shell gives them.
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

class StaticAccessible final : public QAccessibleWidget {
 public:
  StaticAccessible(QWidget* label, bool picture)
      : QAccessibleWidget(label, picture ? QAccessible::Graphic : QAccessible::StaticText) {}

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
