// The open and save file dialogs of the Qt backend: Qt's own widgets (not
// the desktop's), in French, so that they behave the same everywhere.
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "system/file_title.h"

namespace lundrove::platform::qt {
namespace {

// Refuses a name whose folder does not exist when the flags require it.
class CheckedFileDialog final : public QFileDialog {
 public:
  CheckedFileDialog(QWidget* owner, bool folderMustExist)
      : QFileDialog(owner), folderMustExist_(folderMustExist) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (folderMustExist_ && !files.isEmpty()) {
      const QFileInfo chosen(files.first());
      if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Le chemin d'acc\u00e8s n'existe pas.\n"
                                            "V\u00e9rifiez que le chemin d'acc\u00e8s est "
                                            "correct."));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool folderMustExist_;
};

// The dialog's file list in French whatever the machine's locale: the list
// formats sizes and dates in the locale the process was started in, and
// names folders in English.
class FrenchFileList final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) {
      return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex source = mapToSource(index);
    const QLocale french(QLocale::French, QLocale::France);
    switch (index.column()) {
      case kSizeColumn:
        if (files->isDir(source)) {
          return QString();
        }
        return french.formattedDataSize(files->size(source));
      case kTypeColumn:
        if (files->isDir(source)) {
          return QStringLiteral("Dossier");
        }
        break;
      case kDateColumn:
        return french.toString(files->lastModified(source), QLocale::ShortFormat);
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  // The columns of the file system model.
  static constexpr int kSizeColumn = 1;
  static constexpr int kTypeColumn = 2;
  static constexpr int kDateColumn = 3;
};

// The name filter: the description as shown, the pattern as matched. The
// system's "*.*" matches every file, with or without an extension.
QString nameFilter(const QString& description, const QString& pattern) {
  QStringList patterns;
  for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts)) {
    const QString trimmed = part.trimmed();
    patterns.append(trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
  }
  if (patterns.isEmpty()) {
    patterns.append(QStringLiteral("*"));
  }
  // The last bracketed group is what Qt matches; it is hidden from view.
  return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// The extension the system's dialog gives a name typed without one: the
// selected filter's, when it names one ("*.pak"), else the default one.
QString typedNameExtension(const QString& pattern, const QString& defaultExtension) {
  const QString trimmed = pattern.trimmed();
  if (trimmed.startsWith(QStringLiteral("*.")) && !trimmed.contains(u';')) {
    const QString extension = trimmed.mid(2);
    if (!extension.isEmpty() && !extension.contains(u'*') && !extension.contains(u'?')) {
      return extension;
    }
  }
  return defaultExtension;
}

// An open dialog's name typed without an extension names the file with the
// extension when there is one, as the system's dialog does.
QString withExtensionIfItExists(const QString& chosen, const QString& extension) {
  const QFileInfo info(chosen);
  if (extension.isEmpty() || info.isDir() || info.fileName().contains(u'.')) {
    return chosen;
  }
  const QString extended = chosen + u'.' + extension;
  return QFileInfo::exists(extended) ? extended : chosen;
}

}  // namespace

FileDialogResult QtPlatform::getOpenFileName(const FileDialogRequest& request) {
  return runFileDialog(request, false);
}

FileDialogResult QtPlatform::getSaveFileName(const FileDialogRequest& request) {
  return runFileDialog(request, true);
}

FileDialogResult QtPlatform::runFileDialog(const FileDialogRequest& request, bool save) {
  const QString title = toQString(request.title);
  const QString description = toQString(request.filterDescription);
  const QString pattern = toQString(request.filterPattern);
  const QString suffix = typedNameExtension(pattern, toQString(request.defaultExtension));
  QWidget* owner = widget(request.owner);

  QPointer<CheckedFileDialog> dialog =
      new CheckedFileDialog(owner, (request.flags & OFN_PATHMUSTEXIST) != 0);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setProxyModel(new FrenchFileList(dialog));
  dialog->setWindowTitle(title);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool mustExist = !save && (request.flags & OFN_FILEMUSTEXIST) != 0;
  dialog->setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite,
                    !save || (request.flags & OFN_OVERWRITEPROMPT) == 0);
  dialog->setNameFilter(nameFilter(description, pattern));
  // A saved name gets it before the overwrite question; an opened one
  // below, only when such a file exists.
  if (save && !suffix.isEmpty()) {
    dialog->setDefaultSuffix(suffix);
  }
  dialog->setDirectory(QDir::currentPath());
  // The owner waits; other windows do not.
  dialog->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::NonModal);

  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (quitPending_) {
    delete dialog.data();
    return {};  // the program is ending: no dialog opens
  }
  dialog->show();
  const bool answered = waitForAnswer(loop);
  if (dialog.isNull()) {
    return {};
  }
  if (!answered) {
    delete dialog.data();
    return {};  // ended by a quit: cancelled
  }
  const bool accepted = dialog->result() == QDialog::Accepted;
  const QStringList files = dialog->selectedFiles();
  delete dialog.data();
  if (!accepted || files.isEmpty()) {
    return {};
  }

  QString chosen = QFileInfo(files.first()).absoluteFilePath();
  if (!save) {
    chosen = withExtensionIfItExists(chosen, suffix);
  }
  const auto path = pathFromQString(chosen);
  if (!path || static_cast<std::size_t>(chosen.size()) > kMaxTextLength) {
    return {FileDialogOutcome::Refused, {}, {}};
  }
  if ((request.flags & OFN_NOCHANGEDIR) == 0) {
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
  }
  FileDialogResult result{FileDialogOutcome::Confirmed, *path, {}};
  if (request.wantTitle) {
    result.title = system::fileTitle(*path);
  }
  return result;
}

}  // namespace lundrove::platform::qt
