// Start-up of the Qt backend, the message loop and the process services.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QPalette>
#include <QProcess>
#include <QResource>
#include <QTranslator>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_style.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

// The Qt application lives for the rest of the process once started: Qt
// keeps pointers to the argument count and strings, so they are copied here.
// It is given the program's name only, so that no word of the command line
// picks a display, a platform or a plugin.
struct ApplicationArguments {
  std::vector<std::string> strings;
  std::vector<char*> pointers;
  int count = 0;
};

// The classic look's colours, for every role in every group: the desktop's
// theme, light or dark, changes none of them, so that every text keeps the
// contrast it has on the grey face.
QPalette classicPalette() {
  const QColor face(0xC0, 0xC0, 0xC0);
  const QColor white(0xFF, 0xFF, 0xFF);
  const QColor black(0x00, 0x00, 0x00);
  const QColor grey(0x80, 0x80, 0x80);
  const QColor navy(0x00, 0x00, 0x80);
  QPalette palette;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? grey : black;
    palette.setColor(group, QPalette::Window, face);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, disabled ? face : white);
    palette.setColor(group, QPalette::AlternateBase, white);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::PlaceholderText, grey);
    palette.setColor(group, QPalette::Button, face);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::BrightText, white);
    palette.setColor(group, QPalette::Light, white);
    palette.setColor(group, QPalette::Midlight, face);
    palette.setColor(group, QPalette::Mid, grey);
    palette.setColor(group, QPalette::Dark, grey);
    palette.setColor(group, QPalette::Shadow, black);
    palette.setColor(group, QPalette::Highlight, disabled ? grey : navy);
    palette.setColor(group, QPalette::HighlightedText, disabled ? face : white);
    palette.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(group, QPalette::ToolTipText, black);
    palette.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xFF));
    palette.setColor(group, QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
  }
  return palette;
}

// While the application connects to the display: Qt ends the process with
// an abort when no display can be reached. That end is turned into the
// program's own: one clear line and status 1. Qt's warnings, which say why,
// are shown as usual.
QtMessageHandler previousHandler = nullptr;

void noDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    // Its advice to reinstall the program does not apply to a missing display.
    if (context.category != nullptr && std::string_view(context.category) == "qt.qpa.plugin") {
      return;
    }
    if (previousHandler != nullptr) {
      previousHandler(type, context, message);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    return;
  }
  std::fputs(
      "lundrove: la fen\xC3\xAAtre ne peut pas s'ouvrir : aucun affichage n'est joignable "
      "(variable DISPLAY ou WAYLAND_DISPLAY)\n",
      stderr);
  std::_Exit(1);
}

void startApplication(int& argc, char** argv) {
  if (QApplication::instance() != nullptr) {
    return;
  }
  static ApplicationArguments arguments;
  if (argc > 0 && argv[0] != nullptr) {
    arguments.strings.emplace_back(argv[0]);
  } else {
    arguments.strings.emplace_back("lundrove");
  }
  for (std::string& text : arguments.strings) {
    arguments.pointers.push_back(text.data());
  }
  arguments.pointers.push_back(nullptr);
  arguments.count = static_cast<int>(arguments.strings.size());
  // Intentionally never deleted: it outlives every platform object.
  startFillingFontDatabase();
  previousHandler = qInstallMessageHandler(noDisplayHandler);
  auto* application = new QApplication(arguments.count, arguments.pointers.data());
  qInstallMessageHandler(previousHandler);
  letFontDatabaseFill();
  QApplication::setQuitOnLastWindowClosed(false);

  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  auto* translator = new QTranslator(application);
  if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
  installAccessibleFactories();
}

// The program's own look over whatever the desktop gave the application:
// the style, the font and every colour.
void applyClassicLook() {
  QApplication::setStyle(createClassicStyle());
  QApplication::setFont(defaultGuiFont());
  QApplication::setPalette(classicPalette());
}

// The first word after the program's name, made absolute against the
// current folder; an empty word names no file.
std::optional<HandedPath> firstWord(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') {
    return std::nullopt;
  }
  return handedPath(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath());
}

// The file is stored uncompressed in the program, and its bytes are read
// where they lie (Qt hands out raw data for an uncompressed resource).
std::optional<res::ResourceFile> readEmbeddedResources() {
  const QResource resource(QStringLiteral(":/lundrove/lundrove.res"));
  if (!resource.isValid()) {
    return std::nullopt;
  }
  const QByteArray bytes = resource.uncompressedData();
  return res::ResourceFile::parse(
      std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

}  // namespace

std::unique_ptr<Platform> createQtPlatform(int& argc, char** argv) {
  startApplication(argc, argv);
  applyClassicLook();
  return std::make_unique<QtPlatform>(readEmbeddedResources(), firstWord(argc, argv));
}

std::unique_ptr<Platform> createQtPlatformWithResources(int& argc, char** argv,
                                                        std::span<const std::byte> resourceFile) {
  startApplication(argc, argv);
  applyClassicLook();
  return std::make_unique<QtPlatform>(res::ResourceFile::parse(resourceFile),
                                      firstWord(argc, argv));
}

QtPlatform::QtPlatform(std::optional<res::ResourceFile> resources,
                       std::optional<HandedPath> commandLinePath)
    : resources_(std::move(resources)), commandLinePath_(std::move(commandLinePath)) {
  awaitFontConfiguration();
}

QtPlatform::~QtPlatform() {
  finishFillingFontDatabase();
  std::vector<QPointer<QWidget>> owned;
  for (auto& [value, entry] : windows_) {
    if (isTopLevel(entry.kind)) {
      owned.push_back(entry.widget);
    }
  }
  for (auto& [value, menu] : menus_) {
    if (!menu.attachedTo && menu.bar)
      owned.emplace_back(menu.bar.data());
  }
  owned.insert(owned.end(), doomed_.begin(), doomed_.end());
  windows_.clear();
  menus_.clear();
  // Owned windows may be deleted with their owner: each pointer is checked.
  for (QPointer<QWidget>& widget : owned) {
    delete widget.data();
  }
}

int QtPlatform::runMessageLoop() {
  if (!quitPending_) {
    QEventLoop loop;
    mainLoop_ = &loop;
    loop.exec();
    mainLoop_ = nullptr;
  }
  quitPending_ = false;
  return quitCode_;
}

void QtPlatform::postQuitMessage(int code) {
  quitCode_ = code;
  quitPending_ = true;
  // Every box and dialog waiting ends unanswered, as the system's do on a
  // quit message: the program ends whatever is open.
  for (QEventLoop* loop : waitingLoops_) {
    loop->exit(0);
  }
  if (mainLoop_ != nullptr) {
    mainLoop_->exit(code);
  }
}

bool QtPlatform::waitForAnswer(QEventLoop& loop) {
  if (quitPending_) {
    return false;
  }
  waitingLoops_.push_back(&loop);
  loop.exec();
  std::erase(waitingLoops_, &loop);
  return !quitPending_;
}

bool QtPlatform::openInTextEditor(std::string_view path, std::function<void()> failedLater) {
  const auto native = pathToQString(path);
  if (!native || native->isEmpty()) {
    return false;
  }
  const QString opener = editorOpener_ ? *editorOpener_
                         : QGuiApplication::platformName() == QStringLiteral("offscreen")
                             ? QString()
                             : QStringLiteral("xdg-open");
  if (opener.isEmpty()) {
    return false;
  }
  // The opener may wait for the editor to end: it is watched, not waited
  // for. It belongs to the application, which is never deleted, so that the
  // program's end does not kill it and its editor.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({QFileInfo(*native).absoluteFilePath()});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // Told once, and only of a failure after the start: one during it is the
  // result below.
  struct Watch {
    bool starting = true;
    bool told = false;
  };
  auto watch = std::make_shared<Watch>();
  const auto tell = [watch, failedLater] {
    if (!watch->starting && !watch->told && failedLater) {
      watch->told = true;
      failedLater();
    }
  };
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  QObject::connect(process, &QProcess::finished, openerWatch_.get(),
                   [tell](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) {
                       tell();
                     }
                   });
  QObject::connect(process, &QProcess::errorOccurred, openerWatch_.get(),
                   [process, tell](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart) {
                       process->deleteLater();
                       tell();
                     }
                   });
  process->start();
  watch->starting = false;
  if (process->state() == QProcess::NotRunning) {
    // Not even started (no such program): said at once, not later.
    watch->told = true;
    process->deleteLater();
    return false;
  }
  return true;
}

}  // namespace lundrove::platform::qt
