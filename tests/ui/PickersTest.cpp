// The file and folder pickers of the conversion dialog, driven through Qt's own file dialog.
#include <QFileDialog>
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
              !picker->testOption(QFileDialog::DontUseNativeDialog)};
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
