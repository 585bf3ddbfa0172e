// kolvexconv-screenshots OUTDIR [--about]: renders the conversion dialog, the progress of a run,
// the file picker and the about box, the messages of a Start in the Hebrew dialog (with its
// default paths), and in both languages the messages of starts in a scratch folder (outcomes
// with and without refused records, after Save report, the overwrite question, a version-2 file
// as the old database, a missing folder), to PNG files. With --about, only the about boxes,
// named with the screen's DPI (run with QT_FONT_DPI to see them at another). Runs on any Qt
// platform, the offscreen one included.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/StartFlow.h"
#include "ui/AboutDlg.h"
#include "ui/DialogWindow.h"
#include "ui/Icon.h"
#include "ui/KolvexConvDlg.h"
#include "ui/QtMessageService.h"
#include "ui/ReportPdf.h"
#include "ui/Resource.h"
#include "ui/RunProgress.h"

namespace {

QString g_outDir;

// Lets the event loop run for a while, for what arrives from other threads.
void Settle(int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  QCoreApplication::processEvents();
}

// The window's picture under a plain title bar with its caption and its close box (where it has
// one), as a window manager would frame it, at the screen's pixel ratio.
void Save(QWidget* window, const QString& name) {
  const QPixmap content = window->grab();
  const qreal ratio = content.devicePixelRatio();
  const QSize size = content.deviceIndependentSize().toSize();
  const int bar = 26;
  QPixmap framed(QSize(size.width() + 2, size.height() + bar + 1) * ratio);
  framed.setDevicePixelRatio(ratio);
  framed.fill(QColor(0x5a, 0x6e, 0x8c));
  QPainter painter(&framed);
  painter.drawPixmap(1, bar, content);
  painter.setPen(Qt::white);
  QFont font = window->font();
  font.setBold(true);
  painter.setFont(font);
  const bool rtl = window->layoutDirection() == Qt::RightToLeft;
  const QRect captionRect(8, 0, size.width() - 14, bar);
  QTextOption caption((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                      Qt::AlignVCenter);
  caption.setTextDirection(window->layoutDirection());
  painter.drawText(captionRect, window->windowTitle(), caption);
  const Qt::WindowFlags flags = window->windowFlags();
  if (!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint))
    painter.drawText(
        captionRect, QStringLiteral("✕"),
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
    if (!modal || modal == before || !modal->isVisible()) return;
    timer->deleteLater();
    timer->stop();
    step(modal);
  });
  timer->start(20);
}

// Every message box is pictured instead of waiting for an answer; a box with details also with
// its details open.
class PicturedMessages : public MessageService {
 public:
  // The pictures' names from here on: name-1.png, name-2.png, ...; a report saved under
  // reportPath (when not empty) after the outcome is pictured, and the box pictured again.
  void NameAs(const QString& name, const QString& reportPath = {}) {
    m_name = name;
    m_count = 0;
    m_reportPath = reportPath;
  }

  int Show(const ShownMessage& message) override {
    const auto& [text, flags, kind, details, suggestedPath, saveReport] = message;
    if (details.empty() && kind != MessageKind::kOutcome) {
      auto box = CreateMessageBox(text, flags, QApplication::activeModalWidget());
      box->show();
      Save(box.get(), QStringLiteral("%1-%2.png").arg(m_name).arg(++m_count));
      return IDNO;
    }
    DetailsBox box(text, flags, details, QApplication::activeModalWidget());
    if (saveReport) AddSaveReportButton(box, flags, suggestedPath, saveReport);
    Picture(box);
    if (saveReport && !m_reportPath.isEmpty()) {
      box.SetDetailsShown(false);
      // The picker takes the name as a person would type it.
      AtNextModal([this](QWidget* modal) {
        auto* picker = qobject_cast<QFileDialog*>(modal);
        picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_reportPath);
        QMetaObject::invokeMethod(picker, "accept");
      });
      const bool hebrew = flags & MB_RTLREADING;
      for (QPushButton* button : box.findChildren<QPushButton*>())
        if (button->text() == SaveReportText(!hebrew)) button->click();
      Settle(50);
      Save(&box, QStringLiteral("%1-%2-saved.png").arg(m_name).arg(m_count));
    }
    return IDOK;
  }

 private:
  // The box closed, then with its details open when it has any.
  void Picture(DetailsBox& box) {
    box.show();
    Save(&box, QStringLiteral("%1-%2.png").arg(m_name).arg(++m_count));
    if (box.DetailsButton()->isHidden()) return;
    box.SetDetailsShown(true);
    Settle(50);
    Save(&box, QStringLiteral("%1-%2-details.png").arg(m_name).arg(m_count));
  }

  QString m_name = QStringLiteral("message-he");
  QString m_reportPath;
  int m_count = 0;
};

// Starts in a scratch folder, in one language, each pictured under its own name.
void PictureStarts(PicturedMessages& messages, bool english, const std::string& testData) {
  namespace fs = std::filesystem;
  const QString language = english ? QStringLiteral("en") : QStringLiteral("he");
  const fs::path scratch = fs::path(g_outDir.toStdString()) / ("starts-" + language.toStdString());
  fs::remove_all(scratch);
  const auto folder = [&scratch](const char* name) {
    fs::create_directories(scratch / name);
    return (scratch / name).string();
  };
  const auto start = [&](const QString& name, const std::string& source, const std::string& target,
                         const QString& reportPath = {}) {
    messages.NameAs(name + u'-' + language, reportPath);
    StartFlow flow(messages, english, {}, {},
                   [english](const std::string& path, const LastRun& run, const CString& message) {
                     return WriteReportPdf(path, run, english, ToUtf8(message));
                   });
    flow.Start(FromUtf8(source), FromUtf8(target));
  };
  const std::string sample = testData + "/v1-sample.mdb";
  const std::string refused = folder("Kolvex2");
  start(QStringLiteral("outcome-refused"), sample, refused);
  start(QStringLiteral("outcome-clean"), testData + "/v1-empty.mdb", folder("empty"));
  const std::string saved = folder("saved");
  start(QStringLiteral("outcome"), sample, saved,
        QString::fromStdString(saved + "/report for the books.pdf"));
  const std::string earlier = folder("earlier");
  std::ofstream(earlier + "/Kolvex2.dat") << "earlier";
  start(QStringLiteral("overwrite"), sample, earlier);
  start(QStringLiteral("version2"), refused + "/Kolvex2.dat", folder("other"));
  start(QStringLiteral("missing-folder"), sample, (scratch / "no such folder").string());
  fs::remove_all(scratch);
}

// The file picker of the dialog, opened at the folder of the old database in its box, once the
// folder is read and the columns fitted.
void PictureFilePicker(QWidget* window, const QString& name) {
  AtNextModal([name, window](QWidget* modal) {
    auto* picker = qobject_cast<QFileDialog*>(modal);
    const QString box =
        qobject_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_SOURCE_PATH))
            ->text();
    if (!box.isEmpty()) picker->setDirectory(QFileInfo(box).absolutePath());
    Settle(500);
    Save(picker, name);
    picker->reject();
  });
  static_cast<DialogWindow*>(window)->OnCommand(IDC_BROWSE_SOURCE);
}

void ShowDialog(MessageService& messages, bool english, const QString& suffix, bool start) {
  CKolvexConvDlg dlg(english, messages);
  AtNextModal([english, suffix, start](QWidget* window) {
    Save(window, QStringLiteral("convert-dialog-%1.png").arg(suffix));
    {
      // A long run in the middle of its largest table, as its row callback leaves it, shown
      // without waiting.
      RunProgress progress(window, english);
      progress.OnRow({u"TBteromot", 40'415, 84'230, 95'630, 177'124});
      auto* progressWindow = window->findChild<ProgressWindow*>();
      progressWindow->show();
      Save(progressWindow, QStringLiteral("progress-%1.png").arg(suffix));
    }
    if (start) {
      PictureFilePicker(window, QStringLiteral("file-picker-%1.png").arg(suffix));
      static_cast<DialogWindow*>(window)->OnCommand(IDC_START);
    }
    window->close();
  });
  dlg.DoModal();
}

void ShowAbout(MessageService& messages, bool english, const QString& name) {
  CAboutDlg about(english, messages);
  AtNextModal([name](QWidget* window) {
    Save(window, name);
    window->close();
  });
  about.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool aboutOnly = argc == 3 && std::strcmp(argv[2], "--about") == 0;
  if (argc != 2 && !aboutOnly) {
    std::fprintf(stderr, "usage: kolvexconv-screenshots OUTDIR [--about]\n");
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("kolvexconv"));
  QApplication::setWindowIcon(LoadIcon(IDR_MAINFRAME));
  g_outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_outDir);

  PicturedMessages messages;
  if (aboutOnly) {
    const int dpi = qRound(QApplication::primaryScreen()->logicalDotsPerInch() *
                           QApplication::primaryScreen()->devicePixelRatio());
    ShowAbout(messages, false, QStringLiteral("about-he-%1dpi.png").arg(dpi));
    ShowAbout(messages, true, QStringLiteral("about-en-%1dpi.png").arg(dpi));
    return 0;
  }
  ShowDialog(messages, false, QStringLiteral("he"), true);
  ShowDialog(messages, true, QStringLiteral("en"), false);
  ShowAbout(messages, false, QStringLiteral("about-he.png"));
  ShowAbout(messages, true, QStringLiteral("about-en.png"));
  PictureStarts(messages, false, KOLVEX_TEST_DATA);
  PictureStarts(messages, true, KOLVEX_TEST_DATA);
  return 0;
}
