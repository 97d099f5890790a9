// Modeless dialogs built from the program's dialog templates.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_text.h"
#include "platform/res/dialog_units.h"
#include "platform/res/resource_templates.h"

namespace lundrove::platform::qt {
namespace {

// Both measures come from the font the dialog's controls are given, so template units grow with
// the text they have to hold.
res::DialogBaseUnits baseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return res::baseUnitsFromFont(advance, metrics.height());
}

// The template's point size counts only with DS_SETFONT in its style; its typeface is not looked
// at.
QFont fontOf(const res::DialogTemplate& dialog) {
  return dialogFont((dialog.style & DS_SETFONT) != 0 ? dialog.pointSize : 8);
}

// The kind of a template control, by class atom or by class name; nullopt
// for a class the layer does not make.
std::optional<WindowKind> controlKind(const res::DialogControl& control) {
  switch (control.classAtom) {
    case res::kClassAtomButton:
      return WindowKind::Button;
    case res::kClassAtomEdit:
      return WindowKind::Edit;
    case res::kClassAtomStatic:
      return WindowKind::Static;
    case res::kClassAtomListBox:
      return WindowKind::ListBox;
    // Atom 0 means the control names its class by string. A name that fromQString cannot convert
    // ends as nullopt, like an unknown class, and doCreateDialog then gives up the dialog.
    case 0: {
      const auto name = fromQString(QString::fromStdU16String(control.className));
      return name ? controlKindOf(*name) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// These units fit only a dialog at 8 points; doCreateDialog measures each template's own font
// instead.
res::DialogBaseUnits qtDialogBaseUnits() {
  return baseUnitsOf(dialogFont(8));
}

// Builds the frame, registers it, makes the controls, then lets the procedure initialise the
// dialog before it is shown. An empty handle means failure: up to the caption check nothing has
// been created, so a plain return is enough; after registration the window must be destroyed
// first.
WindowHandle QtPlatform::doCreateDialog(std::uint16_t templateId, WindowHandle parent,
                                        WindowProcedure procedure) {
  const res::ResourceEntry* entry = resource(res::kResourceTypeDialog, templateId);
  if (entry == nullptr) {
    return {};
  }
  const auto dialog = res::parseDialogTemplateEx(entry->data);
  if (!dialog) {
    return {};
  }
  const auto caption = fromQString(QString::fromStdU16String(dialog->caption));
  if (!caption) {
    return {};
  }
  const QFont font = fontOf(*dialog);
  const res::DialogBaseUnits units = baseUnitsOf(font);
  // The template's rectangle describes the client area; the border and caption are added around it
  // below.
  const Rect client = res::dialogUnitsToPixels(units, dialog->x, dialog->y, dialog->cx, dialog->cy);

  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if ((dialog->style & WS_SYSMENU) != 0) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  auto* frame = new FrameWidget(widget(parent), flags);
  frame->setWindowTitle(toQString(*caption));
  frame->setFont(font);
  frame->setFixedSize(client.width(), client.height());
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  frame->setPalette(palette);

  // Outer rectangle: centred on the work area, or at the template position
  // (relative to the parent's client area, else the screen).
  const int outerWidth = client.width() + 2 * kFrameBorder;
  const int outerHeight = client.height() + kCaptionBand + kFrameBorder;
  int left = client.left;
  int top = client.top;
  if ((dialog->style & DS_CENTER) != 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 0, 0);
    // Centres the outer rectangle, not the client area: on a work area 1920 wide starting at 0, an
    // outer width of 600 gives left = 660.
    left = area.x() + (area.width() - outerWidth) / 2;
    top = area.y() + (area.height() - outerHeight) / 2;
  } else if (const QWidget* parentClient = clientWidget(parent)) {
    // A top-level window is placed in screen coordinates, so the parent's client origin is added
    // to the template's position.
    const QPoint origin = parentClient->mapToGlobal(QPoint(0, 0));
    left += origin.x();
    top += origin.y();
  }
  // setGeometry places the area inside the window frame, so the outer corner is moved in by the
  // border and the caption band.
  frame->setGeometry(left + kFrameBorder, top + kCaptionBand, client.width(), client.height());

  WindowEntry window;
  window.kind = WindowKind::Dialog;
  window.widget = frame;
  window.client = frame;
  window.procedure = std::move(procedure);
  window.parent = parent;
  window.style = dialog->style;
  window.exStyle = dialog->exStyle;
  window.text = *caption;
  // Registered before any control is made, since each control needs this handle as its parent.
  const WindowHandle handle = addWindow(std::move(window));
  // The frame ignores the close event itself, so the dialog stays open unless its procedure acts
  // on WM_CLOSE.
  frame->setCloseRequest([this, handle] { deliver(handle, WM_CLOSE, 0, 0); });

  WindowHandle firstTabStop;
  for (const res::DialogControl& control : dialog->controls) {
    const auto kind = controlKind(control);
    const auto text = fromQString(QString::fromStdU16String(control.text));
    // One control that cannot be made fails the whole dialog; a partly filled one is never
    // returned.
    if (!kind || !text) {
      destroyWindow(handle);
      return {};
    }
    const Rect at = res::dialogUnitsToPixels(units, control.x, control.y, control.cx, control.cy);
    WindowParams params;
    params.exStyle = control.exStyle;
    params.text = *text;
    params.style = control.style | WS_CHILD;
    params.x = at.left;
    params.y = at.top;
    params.width = at.width();
    params.height = at.height();
    params.parent = handle;
    params.id = control.id;
    // Passes the font the units were measured with, so that the control's text matches its
    // rectangle.
    const WindowHandle item = makeControl(*kind, params, &font);
    if (!item) {
      destroyWindow(handle);
      return {};
    }
    if (!firstTabStop && (control.style & WS_TABSTOP) != 0) {
      firstTabStop = item;
    }
  }

  // Sent once every control exists, so the procedure can fill them, and before the dialog is
  // shown. It receives the first tab stop in template order, or the empty handle's value when
  // there is none.
  const std::intptr_t focus =
      deliver(handle, WM_INITDIALOG, static_cast<std::uintptr_t>(firstTabStop.value), 0);
  if (find(handle) == nullptr) {
    return {};  // the procedure destroyed its dialog
  }
  if ((dialog->style & WS_VISIBLE) != 0) {
    showWindow(handle, SW_SHOWNORMAL);
  }
  // A nonzero answer accepts the default focus; zero leaves the focus where the procedure put it.
  if (focus != 0 && firstTabStop) {
    setFocus(firstTabStop);
  }
  return handle;
}

}  // namespace lundrove::platform::qt
