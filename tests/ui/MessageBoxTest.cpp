// Message boxes on screen: the question's answer comes back, Hebrew boxes read right to left
// with Hebrew buttons, the icon follows the flags, text is shown as typed.
#include <QCursor>
#include <QLabel>
#include <QPushButton>

#include "UiTest.h"
#include "ui/QtMessageService.h"

using namespace ui_test;

class MessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void answers_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<int>("answer");
    const unsigned hebrewQuestion = MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION | MB_YESNO;
    QTest::newRow("hebrew-yes") << hebrewQuestion << int(QMessageBox::Yes) << "כן" << int(IDYES);
    QTest::newRow("hebrew-no") << hebrewQuestion << int(QMessageBox::No) << "לא" << int(IDNO);
    QTest::newRow("english-no") << unsigned(MB_ICONINFORMATION | MB_YESNO) << int(QMessageBox::No)
                                << "&No" << int(IDNO);
    QTest::newRow("hebrew-ok") << unsigned(MB_RTLREADING | MB_RIGHT | MB_ICONERROR)
                               << int(QMessageBox::Ok) << "אישור" << int(IDOK);
  }
  void answers() {
    QFETCH(unsigned, flags);
    QFETCH(int, press);
    QFETCH(QString, buttonText);
    QFETCH(int, answer);
    QtMessageService service;
    QString seenText;
    AtNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      QAbstractButton* button = box->button(QMessageBox::StandardButton(press));
      seenText = button->text();
      QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(service.Show(u"שאלה?", flags), answer);
    QCOMPARE(seenText, buttonText);
  }

  void looks_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<bool>("right");
    QTest::newRow("hebrew-information") << unsigned(MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION)
                                        << int(QMessageBox::Information) << true << true;
    QTest::newRow("hebrew-error") << unsigned(MB_RTLREADING | MB_RIGHT | MB_ICONERROR)
                                  << int(QMessageBox::Critical) << true << true;
    QTest::newRow("driver-error") << unsigned(MB_ICONERROR) << int(QMessageBox::Critical) << false << false;
    QTest::newRow("english") << unsigned(MB_ICONINFORMATION) << int(QMessageBox::Information) << false << false;
  }
  void looks() {
    QFETCH(unsigned, flags);
    QFETCH(int, icon);
    QFETCH(bool, rtl);
    QFETCH(bool, right);
    const CString text = u"<b>Kolvex2.dat</b>\nשורה";
    auto box = CreateMessageBox(text, flags);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), ToQString(text));
    QCOMPARE(bool(label->alignment() & Qt::AlignRight) && bool(label->alignment() & Qt::AlignAbsolute), right);
  }

  // During a run the busy pointer shows; a box over it gets the ordinary one, then gives it back.
  void pointerOverBusyRun() {
    QtMessageService service;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape during = Qt::WaitCursor;
    AtNextModal([&](QWidget* modal) {
      during = QApplication::overrideCursor()->shape();
      QTest::keyClick(modal, Qt::Key_Return);
    });
    QCOMPARE(service.Show(u"done", MB_ICONINFORMATION), int(IDOK));
    QCOMPARE(during, Qt::ArrowCursor);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
  }
};

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
