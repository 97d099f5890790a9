// A stand-in for a file manager in the real-display tests: a small window
// that, once pressed with the mouse, drags the files named on its command
// line (offered for copy or move, as file managers do) until the button is
// released, then prints what the target did with them: "copy", "move",
// "link" or "none". It stays up afterwards, as a file manager does: the
// target may still be reading the dropped data.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("drag source"));
    resize(120, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || started_) {
      return;
    }
    started_ = true;
    auto* drag = new QDrag(this);
    auto* offered = new QMimeData;
    offered->setUrls(urls_);
    drag->setMimeData(offered);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    const char* name = done == Qt::CopyAction   ? "copy"
                       : done == Qt::MoveAction ? "move"
                       : done == Qt::LinkAction ? "link"
                                                : "none";
    std::printf("%s\n", name);
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QList<QUrl> urls;
  for (const QString& path : QApplication::arguments().mid(1)) {
    urls.append(QUrl::fromLocalFile(path));
  }
  DragSource source(urls);
  source.move(0, 0);
  source.show();
  return QApplication::exec();
}
