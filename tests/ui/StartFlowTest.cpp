// The Start button of the conversion dialog: paths typed into the boxes reach the conversion,
// and its messages come in the dialog's language.
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <filesystem>
#include <fstream>
#include <set>

#include "UiTest.h"
#include "ui/KolvexConvDlg.h"
#include "ui/QtMessageService.h"
#include "ui/Resource.h"
#include "ui/RunProgress.h"

using namespace ui_test;
using testing_support::QueryRows;
using testing_support::ReadFile;
using testing_support::RecordingMessages;
using testing_support::TempDir;
using testing_support::TestData;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kHebrew = MB_RTLREADING | MB_RIGHT;

// Types the two paths into the dialog and presses Start; the dialog then closes.
void StartWith(MessageService& messages, bool english, const QString& source,
               const QString& target) {
  CKolvexConvDlg dlg(english, messages);
  AtNextModal([&](QWidget* window) {
    for (auto [id, text] :
         {std::pair{IDC_SOURCE_PATH, source}, std::pair{IDC_TARGET_FOLDER, target}}) {
      auto* edit = static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(id));
      edit->selectAll();
      if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
      else
        QTest::keyClicks(edit, text);
    }
    Click(window, IDC_START);
    window->close();
  });
  dlg.DoModal();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

long MemberCount(const std::string& db) {
  return std::stol(*QueryRows(db, "select count(*) from members").at(0).at(0));
}

// Records messages with the pointer shown while each one appears.
class CursorRecordingMessages : public RecordingMessages {
 public:
  int Show(const ShownMessage& message) override {
    const QCursor* cursor = QApplication::overrideCursor();
    cursorShapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    return RecordingMessages::Show(message);
  }
  std::vector<Qt::CursorShape> cursorShapes;
};

// Records messages, and whether a progress window was still on screen when each appeared.
class ProgressRecordingMessages : public RecordingMessages {
 public:
  int Show(const ShownMessage& message) override {
    bool shown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
      shown = shown || (qobject_cast<ProgressWindow*>(window) && window->isVisible());
    progressShown.push_back(shown);
    return RecordingMessages::Show(message);
  }
  std::vector<bool> progressShown;
};

// Counts the paint events of a window.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Takes the file addresses the desktop would open, instead of the file manager.
class OpenedUrls : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { urls.append(url); }

 public:
  QList<QUrl> urls;
};

QPushButton* ButtonNamed(QWidget* box, const QString& text) {
  for (QPushButton* button : box->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

}  // namespace

class StartFlowTest : public QObject {
  Q_OBJECT
 private slots:
  void convertsTheSample_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("success");
    QTest::addColumn<unsigned>("flags");
    // The sample holds records the new database refuses: a warning.
    QTest::newRow("hebrew") << false << QStringLiteral("מסד הנתונים הומר בהצלחה!")
                            << (kHebrew | MB_ICONWARNING);
    QTest::newRow("english") << true << QStringLiteral("Database convereted successfully!")
                             << unsigned(MB_ICONWARNING);
  }
  void convertsTheSample() {
    QFETCH(bool, english);
    QFETCH(QString, success);
    QFETCH(unsigned, flags);
    ScratchHome home;
    TempDir work;
    fs::create_directories(work / "old");
    fs::create_directories(work / "new folder");
    fs::copy_file(TestData("v1-sample.mdb"), work / "old/Kolvex.dat");
    CursorRecordingMessages messages;
    // White space around the paths and a trailing slash do not matter.
    StartWith(messages, english, Q("  " + (work / "old/Kolvex.dat")),
              Q(work / "new folder/") + "  ");
    QCOMPARE(messages.messages.size(), size_t(1));
    QVERIFY2(Q(messages.messages[0].text).startsWith(success), messages.messages[0].text.c_str());
    QCOMPARE(messages.messages[0].flags, flags);
    QCOMPARE(messages.cursorShapes[0], Qt::WaitCursor);  // the run shows the busy pointer
    QCOMPARE(QApplication::overrideCursor(), nullptr);   // and gives it back
    QVERIFY(MemberCount(work / "new folder/Kolvex2.dat") > 0);
  }

  // The same run with the boxes on screen: the Hebrew one reads right to left, right-aligned.
  void successBoxOnScreen_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("hebrew") << false;
    QTest::newRow("english") << true;
  }
  void successBoxOnScreen() {
    QFETCH(bool, english);
    ScratchHome home;
    TempDir work;
    fs::copy_file(TestData("v1-sample.mdb"), work / "Kolvex.dat");
    QtMessageService service;
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::Alignment alignment;
    QString button;
    QString details;
    QString suggested;
    CKolvexConvDlg dlg(english, service);
    AtNextModal([&](QWidget* window) {
      static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_SOURCE_PATH))
          ->setText(Q(work / "Kolvex.dat"));
      static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_TARGET_FOLDER))
          ->setText(Q(work.Path().string()));
      AtNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<DetailsBox*>(modal);
        QVERIFY(box);
        text = box->Text()->text();
        direction = box->layoutDirection();
        alignment = box->Text()->alignment();
        button = box->OkButton()->text();
        details = box->Details()->toPlainText();
        // The report is saved where the user chooses, offered in the target folder.
        QPushButton* save = nullptr;
        for (QPushButton* candidate : box->findChildren<QPushButton*>())
          if (candidate->text() ==
              (english ? QStringLiteral("Save report…") : QStringLiteral("שמירת דוח…")))
            save = candidate;
        QVERIFY(save);
        AtNextModal([&](QWidget* picker) {
          auto* files = qobject_cast<QFileDialog*>(picker);
          QVERIFY(files);
          suggested = files->selectedFiles().value(0);
          static_cast<QDialog*>(files)->accept();  // as the Save button does
        });
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(box->isVisible());  // the outcome stays until OK
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
      });
      Click(window, IDC_START);
      window->close();
    });
    dlg.DoModal();
    QCOMPARE(suggested, Q(work / "Kolvex2-report.pdf"));
    QCOMPARE(ReadFile(work / "Kolvex2-report.pdf").substr(0, 5), std::string("%PDF-"));
    // The sample's seven refused records, one a line, named in the language of the dialog,
    // behind the details button.
    QCOMPARE(details.split('\n').size(), 7);
    QVERIFY2(details.contains(english ? QStringLiteral("already has the same name or date")
                                      : QStringLiteral("עם אותו שם או תאריך")),
             qPrintable(details));
    // A letter titled with the kind's own word says it once.
    QVERIFY2(details.contains(english ? QStringLiteral("letter \u2068מכתב תודה לתורם\u2069: ")
                                      : QStringLiteral("\n\u2068מכתב תודה לתורם\u2069: ")),
             qPrintable(details));
    QVERIFY(text.startsWith(english ? QStringLiteral("Database convereted successfully!")
                                    : QStringLiteral("מסד הנתונים הומר בהצלחה!")));
    QCOMPARE(direction, english ? Qt::LeftToRight : Qt::RightToLeft);
    QCOMPARE(bool(alignment & Qt::AlignRight), !english);
    QCOMPARE(button, english ? QStringLiteral("OK") : QStringLiteral("אישור"));
  }

  // The outcome of a conversion into a folder that held a Kolvex2.dat: the program's name as
  // the title, the warning icon (the sample has refused records), the details button, within
  // the screen with the details open. Save report refuses the backup and the old database and
  // writes neither; a new name is saved, the box says where, and its button opens that folder;
  // an existing file is replaced only after Yes.
  void saveReportFromTheOutcome_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("hebrew") << false;
    QTest::newRow("english") << true;
  }
  void saveReportFromTheOutcome() {
    QFETCH(bool, english);
    ScratchHome home;
    TempDir work;
    fs::copy_file(TestData("v1-sample.mdb"), work / "Kolvex.dat");
    std::ofstream(work / "Kolvex2.dat") << "the earlier file";
    std::ofstream(work / "other.pdf") << "an earlier report";
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    const QString saveText =
        english ? QStringLiteral("Save report…") : QStringLiteral("שמירת דוח…");
    const QString folderText =
        english ? QStringLiteral("Open folder") : QStringLiteral("פתיחת התיקיה");
    struct Seen {
      QString title, note;
      bool warningIcon = false, detailsButton = false, fitsScreen = false, noteBefore = true;
      QStringList refusals, questions;
    } seen;
    // Saves under name; the box that follows (none for NoButton) is recorded and answered.
    const auto saveAs = [&seen, saveText](DetailsBox* box, const std::string& name,
                                          QMessageBox::StandardButton answer) {
      AtNextModal([&seen, name, answer](QWidget* picker) {
        if (answer != QMessageBox::NoButton) {
          AtNextModal([&seen, answer](QWidget* modal) {
            auto* problem = qobject_cast<QMessageBox*>(modal);
            QVERIFY2(problem, modal->metaObject()->className());
            QVERIFY2(problem->button(answer), qPrintable(problem->text()));
            (answer == QMessageBox::Ok ? seen.refusals : seen.questions) << problem->text();
            QTest::mouseClick(problem->button(answer), Qt::LeftButton);
          });
        }
        auto* files = qobject_cast<QFileDialog*>(picker);
        QVERIFY(files);
        // Typed into the name box, as a person gives a name.
        auto* typed = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(typed);
        typed->setText(QString::fromStdString(name));
        static_cast<QDialog*>(files)->accept();
      });
      QVERIFY(ButtonNamed(box, saveText));
      QTest::mouseClick(ButtonNamed(box, saveText), Qt::LeftButton);
    };
    AtNextModal([&](QWidget* window) {
      static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_SOURCE_PATH))
          ->setText(Q(work / "Kolvex.dat"));
      static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_TARGET_FOLDER))
          ->setText(Q(work.Path().string()));
      AtNextModal([&](QWidget* question) {
        AtNextModal([&](QWidget* modal) {
          auto* box = qobject_cast<DetailsBox*>(modal);
          QVERIFY(box);
          seen.title = box->windowTitle();
          const QImage warning =
              box->style()
                  ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, box)
                  .pixmap(box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box))
                  .toImage();
          for (QLabel* label : box->findChildren<QLabel*>())
            seen.warningIcon = seen.warningIcon || label->pixmap().toImage() == warning;
          seen.detailsButton = box->DetailsButton()->isVisible();
          QTest::mouseClick(box->DetailsButton(), Qt::LeftButton);
          QCoreApplication::processEvents();
          seen.fitsScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
          seen.noteBefore = box->Note()->isVisible() || ButtonNamed(box, folderText)->isVisible();
          saveAs(box, work / "Kolvex2.dat.bak", QMessageBox::Ok);
          saveAs(box, work / "Kolvex.dat", QMessageBox::Ok);
          saveAs(box, work / "other.pdf", QMessageBox::No);
          saveAs(box, work / "report.pdf", QMessageBox::NoButton);
          seen.note = box->Note()->isVisible() ? box->Note()->text() : QString();
          QTest::mouseClick(ButtonNamed(box, folderText), Qt::LeftButton);
          QTest::mouseClick(box->OkButton(), Qt::LeftButton);
        });
        auto* asked = qobject_cast<QMessageBox*>(question);
        QVERIFY2(asked && asked->button(QMessageBox::Yes),
                 asked ? qPrintable(asked->text()) : question->metaObject()->className());
        QTest::mouseClick(asked->button(QMessageBox::Yes), Qt::LeftButton);
      });
      Click(window, IDC_START);
      window->close();
    });
    QtMessageService service;
    CKolvexConvDlg shown(english, service);
    shown.DoModal();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(seen.title, english ? QStringLiteral("KolvexConv") : QStringLiteral("המרת קולווקס"));
    QVERIFY(seen.warningIcon);
    QVERIFY(seen.detailsButton);
    QVERIFY(seen.fitsScreen);
    QVERIFY(!seen.noteBefore);
    // The backup and the old database are refused in the dialog's language, and untouched.
    const QString refusal = english ? QStringLiteral("The report cannot be saved under this name")
                                    : QStringLiteral("לא ניתן לשמור את הדוח בשם הזה");
    QCOMPARE(seen.refusals.size(), 2);
    for (const QString& text : seen.refusals) QVERIFY2(text.startsWith(refusal), qPrintable(text));
    QCOMPARE(ReadFile(work / "Kolvex2.dat.bak"), std::string("the earlier file"));
    QCOMPARE(ReadFile(work / "Kolvex.dat"), ReadFile(TestData("v1-sample.mdb")));
    // An existing report is asked about; No keeps it.
    QCOMPARE(seen.questions.size(), 1);
    QVERIFY2(seen.questions[0].contains(QStringLiteral("other.pdf")),
             qPrintable(seen.questions[0]));
    QCOMPARE(ReadFile(work / "other.pdf"), std::string("an earlier report"));
    // Saved: the box says where, its button opens the folder, no temporary file is left.
    QCOMPARE(ReadFile(work / "report.pdf").substr(0, 5), std::string("%PDF-"));
    QVERIFY2(seen.note.contains(Q(work / "report.pdf")), qPrintable(seen.note));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(Q(work.Path().string()))});
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work.Path()))
      names.insert(entry.path().filename().string());
    QCOMPARE(names, (std::set<std::string>{"Kolvex.dat", "Kolvex2.dat", "Kolvex2.dat.bak",
                                           "other.pdf", "report.pdf"}));
  }

  // A run of a few seconds (the benchmark file): a progress window in the dialog's language
  // names the part being converted and its rows so far of the catalog's count, keeps its width,
  // stays when Escape or its close box would close it, the window keeps repainting, a second
  // Start is not taken, and the progress window is gone before the outcome shows.
  void progressDuringALongRun_data() {
    QTest::addColumn<bool>("english");
    // The part being converted in the user's words, never the file's own table name (which
    // part is on screen when depends on the machine's speed).
    QTest::addColumn<QString>("label");
    QTest::newRow("hebrew") << false << QStringLiteral("^[^A-Za-z:]+: [0-9,]+ מתוך [0-9,]+$");
    QTest::newRow("english") << true << QStringLiteral("^[A-Z][a-z ]+: [0-9,]+ of [0-9,]+$");
  }
  void progressDuringALongRun() {
    QFETCH(bool, english);
    QFETCH(QString, label);
    ScratchHome home;
    TempDir work;
    ProgressRecordingMessages messages;
    QStringList labels;
    std::vector<Qt::LayoutDirection> directions;
    std::set<int> widths;
    bool cancelButton = false;
    bool pushedAway = false;  // Escape and the close box tried
    bool stayed = false;      // and seen on screen afterwards
    int ticks = 0;
    PaintCounter painted;
    CKolvexConvDlg dlg(english, messages);
    AtNextModal([&](QWidget* window) {
      static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_SOURCE_PATH))
          ->setText(Q(TestData("../../bench/data/v1-bench.mdb")));
      static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_TARGET_FOLDER))
          ->setText(Q(work.Path().string()));
      // Runs only while the event loop does: during the run, from the progress callback.
      QTimer ticker;
      QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // The run waits while a tick runs: slowed so, it lasts well past the moment the
        // progress window shows, on any machine.
        QThread::msleep(20);
        window->update();
        // Start again, as a click that reached the window would (the progress window, once
        // shown, keeps clicks away).
        static_cast<DialogWindow*>(window)->OnCommand(IDC_START);
        auto* progress = qobject_cast<ProgressWindow*>(QApplication::activeModalWidget());
        if (!progress || !progress->isVisible()) return;
        labels << progress->PartText();
        directions.push_back(progress->layoutDirection());
        widths.insert(progress->width());
        for (QPushButton* button : progress->findChildren<QPushButton*>())
          cancelButton |= button->isVisible();
        stayed = stayed || pushedAway;
        if (!pushedAway) {
          QTest::keyClick(progress, Qt::Key_Escape);
          progress->close();
          pushedAway = true;
        }
      });
      window->installEventFilter(&painted);
      ticker.start(20);
      Click(window, IDC_START);
      ticker.stop();
      window->removeEventFilter(&painted);
      window->close();
    });
    dlg.DoModal();
    QVERIFY(ticks > 0);
    QVERIFY(painted.paints > 0);
    QVERIFY2(labels.filter(QRegularExpression(label)).size() > 0, qPrintable(labels.join('\n')));
    for (Qt::LayoutDirection direction : directions)
      QCOMPARE(direction, english ? Qt::LeftToRight : Qt::RightToLeft);
    QCOMPARE(widths.size(), size_t(1));
    QVERIFY(!cancelButton);
    QVERIFY(stayed);
    // One run, its outcome shown once the progress window is gone.
    QCOMPARE(messages.messages.size(), size_t(1));
    QVERIFY2(Q(messages.messages[0].text)
                 .startsWith(english ? QStringLiteral("Database convereted successfully!")
                                     : QStringLiteral("מסד הנתונים הומר בהצלחה!")),
             messages.messages[0].text.c_str());
    QCOMPARE(messages.progressShown, std::vector<bool>{false});
  }

  void refused_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("source");  // relative to the scratch folder
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::addColumn<unsigned>("flags");
    const QString emptyHe = QStringLiteral("אתה חייב לבחור מסד נתונים להמרה ותיקית יעד!");
    const QString missingHe = QStringLiteral("אין אפשרות למצוא את מסד הנתונים!");
    QTest::newRow("empty-hebrew") << false << ""
                                  << "." << emptyHe << (kHebrew | MB_ICONINFORMATION);
    QTest::newRow("blank-hebrew") << false << "Kolvex.dat"
                                  << "   " << emptyHe << (kHebrew | MB_ICONINFORMATION);
    QTest::newRow("empty-english")
        << true << ""
        << ""
        << "You must choose source database AND target folder!" << unsigned(MB_ICONINFORMATION);
    QTest::newRow("missing-hebrew") << false << "absent.dat"
                                    << "." << missingHe << (kHebrew | MB_ICONINFORMATION);
    QTest::newRow("folder-as-source-hebrew") << false << "sub"
                                             << "." << missingHe << (kHebrew | MB_ICONINFORMATION);
    QTest::newRow("missing-english") << true << "absent.dat"
                                     << "."
                                     << "Database is not found!" << unsigned(MB_ICONINFORMATION);
    QTest::newRow("no-target-hebrew")
        << false << "Kolvex.dat"
        << "absent" << QStringLiteral("תיקית היעד אינה קיימת!") << (kHebrew | MB_ICONINFORMATION);
  }
  void refused() {
    QFETCH(bool, english);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(unsigned, flags);
    ScratchHome home;
    TempDir work;
    fs::create_directories(work / "sub");
    std::ofstream(work / "Kolvex.dat") << "not looked at";
    auto inWork = [&](const QString& name) {
      return name.trimmed().isEmpty() ? name : Q(work / name.toStdString());
    };
    RecordingMessages messages;
    StartWith(messages, english, inWork(source), inWork(target));
    QCOMPARE(messages.messages.size(), size_t(1));
    // The message, then for a path that is not there the path and what to do.
    QVERIFY2(Q(messages.messages[0].text).startsWith(message), messages.messages[0].text.c_str());
    if (!source.trimmed().isEmpty() && !target.trimmed().isEmpty())
      QVERIFY2(Q(messages.messages[0].text)
                   .contains(message.endsWith(QStringLiteral("קיימת!")) ? inWork(target)
                                                                        : inWork(source)),
               messages.messages[0].text.c_str());
    QCOMPARE(messages.messages[0].flags, flags);
    QVERIFY(!fs::exists(work / "Kolvex2.dat"));
  }

  // A source error that ends the run reaches the dialog, which shows it, right to left in the
  // Hebrew dialog like its other boxes, and stays open.
  void abortedRunShowsTheError() {
    ScratchHome home;
    TempDir work;
    RecordingMessages messages;
    StartWith(messages, false, Q(TestData("v1-no-table-TBdoc.mdb")), Q(work.Path().string()));
    QCOMPARE(messages.messages.size(), size_t(1));
    QCOMPARE(messages.messages[0].flags, kHebrew | MB_ICONSTOP);
    QVERIFY2(Q(messages.messages[0].text).contains("TBdoc"), messages.messages[0].text.c_str());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void overwrite_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(IDNO);
    QTest::newRow("yes") << int(IDYES);
  }
  void overwrite() {
    QFETCH(int, answer);
    ScratchHome home;
    TempDir work;
    fs::copy_file(TestData("v1-sample.mdb"), work / "Kolvex.dat");
    std::ofstream(work / "Kolvex2.dat") << "the earlier file";
    RecordingMessages messages;
    messages.answers = {answer};
    StartWith(messages, false, Q(work / "Kolvex.dat"), Q(work.Path().string()));
    QVERIFY(messages.messages.size() >= 1);
    QCOMPARE(Q(messages.messages[0].text),
             QStringLiteral("כבר יש קובץ בשם 'Kolvex2.dat' בתיקית היעד!\nהאם ברצונך לדרוס אותו?\n"
                            "דבר לא יימחק: הקובץ הקודם יישמר באותה תיקיה בשם "
                            "'\u2066Kolvex2.dat.bak\u2069'."));
    QCOMPARE(messages.messages[0].flags, kHebrew | MB_ICONINFORMATION | MB_YESNO);
    if (answer == IDNO) {
      QCOMPARE(messages.messages.size(), size_t(1));
      QCOMPARE(ReadFile(work / "Kolvex2.dat"), std::string("the earlier file"));
      QVERIFY(!fs::exists(work / "Kolvex2.dat.bak"));
    } else {
      QCOMPARE(messages.messages.size(), size_t(2));
      QVERIFY(Q(messages.messages[1].text).startsWith(QStringLiteral("מסד הנתונים הומר בהצלחה!")));
      QCOMPARE(ReadFile(work / "Kolvex2.dat.bak"), std::string("the earlier file"));
      QVERIFY(MemberCount(work / "Kolvex2.dat") > 0);
    }
  }
};

QTEST_MAIN(StartFlowTest)
#include "StartFlowTest.moc"
