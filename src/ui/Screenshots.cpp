// kolvexconv-screenshots OUTDIR: renders the conversion dialog, the progress of a run and the
// about box in both languages, and the messages of a Start in the Hebrew dialog (with its
// default paths), to PNG files. Runs on any Qt platform, the offscreen one included.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "ui/KolvexConvDlg.h"
#include "ui/AboutDlg.h"
#include "ui/DialogWindow.h"
#include "ui/Icon.h"
#include "ui/QtMessageService.h"
#include "ui/Resource.h"
#include "ui/RunProgress.h"

namespace {

QString g_outDir;

// The window's picture under a plain title bar with its caption, as a window manager would
// frame it.
void Save(QWidget* window, const QString& name) {
  const QPixmap content = window->grab();
  const int bar = 26;
  QPixmap framed(content.width() + 2, content.height() + bar + 1);
  framed.fill(QColor(0x5a, 0x6e, 0x8c));
  QPainter painter(&framed);
  painter.drawPixmap(1, bar, content);
  painter.setPen(Qt::white);
  QFont font = window->font();
  font.setBold(true);
  painter.setFont(font);
  const bool rtl = window->layoutDirection() == Qt::RightToLeft;
  const QRect captionRect(8, 0, framed.width() - 16, bar);
  QTextOption caption((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
  caption.setTextDirection(window->layoutDirection());
  painter.drawText(captionRect, window->windowTitle(), caption);
  painter.drawText(captionRect, QStringLiteral("✕"),
                   QTextOption((rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter));
  painter.end();
  const QString path = QDir(g_outDir).filePath(name);
  if (!framed.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  std::printf("%s\n", qPrintable(path));
}

// Runs step on the next modal window to open (other than the one in front now).
void AtNextModal(const std::function<void(QWidget*)>& step) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, before, step] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == before) return;
    timer->deleteLater();
    timer->stop();
    step(modal);
  });
  timer->start(20);
}

// Every message box is pictured instead of waiting for an answer.
class PicturedMessages : public MessageService {
 public:
  int Show(const CString& text, unsigned flags) override {
    auto box = CreateMessageBox(text, flags, QApplication::activeModalWidget());
    box->show();
    Save(box.get(), QStringLiteral("message-%1-%2.png").arg(m_prefix).arg(++m_count));
    return IDNO;
  }
  QString m_prefix;
  int m_count = 0;
};

void ShowDialog(bool english, const QString& name, const QString& progressName, bool start) {
  CKolvexConvDlg dlg(english);
  AtNextModal([english, name, progressName, start](QWidget* window) {
    Save(window, name);
    {
      // The progress of a long run, as its row callback leaves it, shown without waiting.
      RunProgress progress(window, english);
      progress.OnRow(u"TBmitpall", 1200, 10005);
      auto* dialog = window->findChild<QProgressDialog*>();
      dialog->show();
      Save(dialog, progressName);
    }
    if (start)
      static_cast<DialogWindow*>(window)->OnCommand(IDC_START);
    window->close();
  });
  dlg.DoModal();
}

void ShowAbout(bool english, const QString& name) {
  CAboutDlg about(english);
  AtNextModal([name](QWidget* window) {
    Save(window, name);
    window->close();
  });
  about.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kolvexconv-screenshots OUTDIR\n");
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("kolvexconv"));
  QApplication::setWindowIcon(LoadIcon(IDR_MAINFRAME));
  g_outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_outDir);

  PicturedMessages messages;
  messages.m_prefix = QStringLiteral("he");
  ScopedMessageService installed(messages);
  ShowDialog(false, QStringLiteral("convert-dialog-he.png"), QStringLiteral("progress-he.png"), true);
  ShowDialog(true, QStringLiteral("convert-dialog-en.png"), QStringLiteral("progress-en.png"), false);
  ShowAbout(false, QStringLiteral("about-he.png"));
  ShowAbout(true, QStringLiteral("about-en.png"));
  return 0;
}
