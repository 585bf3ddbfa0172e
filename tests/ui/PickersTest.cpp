// The file and folder pickers of the conversion dialog, driven through Qt's own file dialog.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "UiTest.h"
#include "ui/Resource.h"

using namespace ui_test;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

struct PickerSeen {
  QString title;
  QString directory;
  QString fileName;  // the picker's name box when it opened
  bool native = true;
  QString cancel;    // Qt's own texts: the cancel button and the folder label
  QString lookIn;
};

// Opens the picker of button in a dialog whose box holds initial; the picker's name box gets
// typed and Enter, or Escape when typed is null. Returns the box's text afterwards.
QString Pick(bool english, int button, int box, const QString& initial, const QString& typed,
             PickerSeen& seen) {
  CKolvexConvDlg dlg(english);
  QString after;
  AtNextModal([&](QWidget* window) {
    static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(box))->setText(initial);
    AtNextModal([&](QWidget* modal) {
      auto* picker = qobject_cast<QFileDialog*>(modal);
      QVERIFY(picker);
      auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      seen = {picker->windowTitle(), picker->directory().absolutePath(), name->text(),
              !picker->testOption(QFileDialog::DontUseNativeDialog),
              picker->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->text(),
              picker->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text()};
      if (typed.isNull()) {
        QTest::keyClick(name, Qt::Key_Escape);
        return;
      }
      name->setText(typed);  // typed keys would open the completer's popup
      QTest::keyClick(name, Qt::Key_Return);
    });
    Click(window, button);
    after = ItemText(window, box);
    window->close();
  });
  dlg.DoModal();
  return after;
}

}  // namespace

class PickersTest : public QObject {
  Q_OBJECT
 private slots:
  void fileForSource() {
    ScratchHome home;
    TempDir work;
    std::ofstream(work / "old.mdb") << "x";
    const QString chosen = QString::fromStdString(work / "old.mdb");
    PickerSeen seen;
    QCOMPARE(Pick(true, IDC_BROWSE_SOURCE, IDC_SOURCE_PATH, "typed before", chosen, seen), chosen);
    QVERIFY(!seen.native);
    QCOMPARE(seen.fileName, QStringLiteral("Kolvex.dat"));
    // Cancelling keeps what the box held.
    QCOMPARE(Pick(false, IDC_BROWSE_SOURCE, IDC_SOURCE_PATH, "typed before", QString(), seen),
             QStringLiteral("typed before"));
  }

  // Qt's own texts of both pickers follow the dialog's language: Hebrew in the Hebrew dialog,
  // English again in the English one after it.
  void qtTextsFollowTheLanguage_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("box");
    QTest::newRow("file-hebrew") << false << int(IDC_BROWSE_SOURCE) << int(IDC_SOURCE_PATH);
    QTest::newRow("file-english") << true << int(IDC_BROWSE_SOURCE) << int(IDC_SOURCE_PATH);
    QTest::newRow("folder-hebrew") << false << int(IDC_BROWSE_TARGET) << int(IDC_TARGET_FOLDER);
    QTest::newRow("folder-english") << true << int(IDC_BROWSE_TARGET) << int(IDC_TARGET_FOLDER);
  }
  void qtTextsFollowTheLanguage() {
    QFETCH(bool, english);
    QFETCH(int, button);
    QFETCH(int, box);
    ScratchHome home;
    PickerSeen seen;
    Pick(english, button, box, QString(), QString(), seen);
    const QRegularExpression hebrewLetters(QStringLiteral("[\u05D0-\u05EA]"));
    for (const QString& text : {seen.cancel, seen.lookIn}) {
      if (english)
        QVERIFY2(!text.contains(hebrewLetters), qPrintable(text));
      else
        QVERIFY2(text.contains(hebrewLetters), qPrintable(text));
    }
    if (english) {
      QCOMPARE(seen.cancel, QStringLiteral("Cancel"));
      QCOMPARE(seen.lookIn, QStringLiteral("Look in:"));
    }
  }

  void folderForTarget_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("initial");   // "<work>" stands for the scratch folder
    QTest::addColumn<QString>("typed");     // null: cancel
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("title");
    QTest::newRow("preselected-hebrew") << false << "<work>" << "" << "<work>" << "יעד:";
    QTest::newRow("subfolder-english") << true << "<work>" << "sub" << "<work>/sub" << "Target:";
    QTest::newRow("empty-box-typed-path") << true << "" << "<work>/sub" << "<work>/sub" << "Target:";
    QTest::newRow("cancel") << false << "<work>" << QString() << "<work>" << "יעד:";
  }
  void folderForTarget() {
    QFETCH(bool, english);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, title);
    ScratchHome home;
    TempDir work;
    fs::create_directories(work / "sub");
    const QString root = QString::fromStdString(work.Path().string());
    auto place = [&root](QString text) { return text.isNull() ? text : text.replace("<work>", root); };
    PickerSeen seen;
    QCOMPARE(Pick(english, IDC_BROWSE_TARGET, IDC_TARGET_FOLDER, place(initial), place(typed), seen),
             place(expected));
    QVERIFY(!seen.native);
    QCOMPARE(seen.title, title);
    if (!initial.isEmpty()) QCOMPARE(seen.directory, root);  // opens at the folder in the box
  }
};

QTEST_MAIN(PickersTest)
#include "PickersTest.moc"
