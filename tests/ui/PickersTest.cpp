// The file and folder pickers of the conversion dialog, driven through Qt's own file dialog.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeView>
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
  QString cancel;  // Qt's own texts: the cancel button and the folder label
  QString lookIn;
};

// Opens the picker of button in a dialog whose box holds initial; the picker's name box gets
// typed and Enter, or Escape when typed is null. Returns the box's text afterwards.
QString Pick(bool english, int button, int box, const QString& initial, const QString& typed,
             PickerSeen& seen) {
  testing_support::RecordingMessages messages;
  CKolvexConvDlg dlg(english, messages);
  QString after;
  AtNextModal([&](QWidget* window) {
    static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(box))->setText(initial);
    AtNextModal([&](QWidget* modal) {
      auto* picker = qobject_cast<QFileDialog*>(modal);
      QVERIFY(picker);
      auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      seen = {picker->windowTitle(),
              picker->directory().absolutePath(),
              name->text(),
              !picker->testOption(QFileDialog::DontUseNativeDialog),
              picker->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                  ->button(QDialogButtonBox::Cancel)
                  ->text(),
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

// True when every column of the picker's list shows all of what it holds, within the view.
bool ColumnsFit(QTreeView& view) {
  const QAbstractItemView& items = view;
  const QHeaderView& header = *view.header();
  for (int column = 0; column < header.count(); ++column)
    if (header.sectionSize(column) <
        std::max(items.sizeHintForColumn(column), header.sectionSizeHint(column)))
      return false;
  return header.length() <= view.viewport()->width();
}

struct PickerLayout {
  Qt::LayoutDirection direction = Qt::LeftToRight;
  Qt::LayoutDirection lookInDirection = Qt::RightToLeft;
  Qt::LayoutDirection fileNameDirection = Qt::RightToLeft;
  bool buttonIcons = true;
  bool columnsFit = false;
  QString date;                      // the date of the one entry, as the view shows it
  bool pathAsInLeftToRight = false;  // the look-in box painted as under left-to-right texts
  Qt::LayoutDirection textsDirection = Qt::LeftToRight;  // the application's, meanwhile
};

// Opens the picker of button at the folder work, which holds one entry, and looks at it once
// the folder is read.
PickerLayout LookAtPicker(bool english, int button, const QString& work) {
  testing_support::RecordingMessages messages;
  CKolvexConvDlg dlg(english, messages);
  PickerLayout seen;
  AtNextModal([&](QWidget* window) {
    static_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(IDC_TARGET_FOLDER))
        ->setText(work);
    AtNextModal([&](QWidget* modal) {
      auto* picker = qobject_cast<QFileDialog*>(modal);
      QVERIFY(picker);
      picker->setDirectory(work);
      auto* view = picker->findChild<QTreeView*>(QStringLiteral("treeView"));
      QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) == 1);
      QTRY_VERIFY(ColumnsFit(*view));
      seen.columnsFit = true;
      seen.direction = picker->layoutDirection();
      auto* lookIn = picker->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
      seen.lookInDirection = lookIn->layoutDirection();
      seen.fileNameDirection =
          picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->layoutDirection();
      seen.buttonIcons = false;
      for (QAbstractButton* b : picker->findChild<QDialogButtonBox*>()->buttons())
        seen.buttonIcons = seen.buttonIcons || !b->icon().isNull();
      const QModelIndex date = view->model()->index(0, 3, view->rootIndex());
      seen.date = static_cast<QStyledItemDelegate*>(view->itemDelegate())
                      ->displayText(date.data(), picker->locale());
      seen.textsDirection = QGuiApplication::layoutDirection();
      const QImage painted = lookIn->grab().toImage();
      QGuiApplication::setLayoutDirection(Qt::LeftToRight);
      seen.pathAsInLeftToRight = lookIn->grab().toImage() == painted;
      QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);  // back to the texts' own
      picker->reject();
    });
    Click(window, button);
    window->close();
  });
  dlg.DoModal();
  return seen;
}

}  // namespace

class PickersTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setStyle(new IconButtonsStyle); }

  // In the Hebrew dialog the pickers are laid out right to left, their paths still read left to
  // right; their buttons carry their text alone; every column shows what it holds, a date in
  // its own order.
  void layout_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("button");
    QTest::newRow("file-hebrew") << false << int(IDC_BROWSE_SOURCE);
    QTest::newRow("file-english") << true << int(IDC_BROWSE_SOURCE);
    QTest::newRow("folder-hebrew") << false << int(IDC_BROWSE_TARGET);
    QTest::newRow("folder-english") << true << int(IDC_BROWSE_TARGET);
  }
  void layout() {
    QFETCH(bool, english);
    QFETCH(int, button);
    ScratchHome home;
    TempDir work;
    // What both pickers list: a folder (the folder picker shows no files).
    fs::create_directories(work / "Kolvex2");
    const PickerLayout seen =
        LookAtPicker(english, button, QString::fromStdString(work.Path().string()));
    QVERIFY(seen.columnsFit);
    QCOMPARE(seen.direction, english ? Qt::LeftToRight : Qt::RightToLeft);
    QCOMPARE(seen.lookInDirection, Qt::LeftToRight);
    QCOMPARE(seen.fileNameDirection, Qt::LeftToRight);
    QVERIFY(!seen.buttonIcons);
    QVERIFY2(seen.date.startsWith(QChar(0x2068)) && seen.date.endsWith(QChar(0x2069)),
             qPrintable(seen.date));
    // Qt paints the Hebrew dialog's texts right to left; the path keeps its order all the same.
    QCOMPARE(seen.textsDirection, english ? Qt::LeftToRight : Qt::RightToLeft);
    QVERIFY(seen.pathAsInLeftToRight);
  }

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
    QTest::addColumn<QString>("initial");  // "<work>" stands for the scratch folder
    QTest::addColumn<QString>("typed");    // null: cancel
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("title");
    QTest::newRow("preselected-hebrew") << false << "<work>"
                                        << ""
                                        << "<work>"
                                        << "יעד:";
    QTest::newRow("subfolder-english") << true << "<work>"
                                       << "sub"
                                       << "<work>/sub"
                                       << "Target:";
    QTest::newRow("empty-box-typed-path") << true << ""
                                          << "<work>/sub"
                                          << "<work>/sub"
                                          << "Target:";
    QTest::newRow("cancel") << false << "<work>" << QString() << "<work>"
                            << "יעד:";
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
    auto place = [&root](QString text) {
      return text.isNull() ? text : text.replace("<work>", root);
    };
    PickerSeen seen;
    QCOMPARE(
        Pick(english, IDC_BROWSE_TARGET, IDC_TARGET_FOLDER, place(initial), place(typed), seen),
        place(expected));
    QVERIFY(!seen.native);
    QCOMPARE(seen.title, title);
    if (!initial.isEmpty()) QCOMPARE(seen.directory, root);  // opens at the folder in the box
  }
};

QTEST_MAIN(PickersTest)
#include "PickersTest.moc"
