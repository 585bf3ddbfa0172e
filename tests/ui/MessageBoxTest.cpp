// Message boxes on screen: the question's answer comes back, Hebrew boxes read right to left
// with Hebrew buttons, the icon follows the flags, text is shown as typed, buttons carry their
// text alone; details open as one record a line in an area of at least twelve lines.
#include <QCursor>
#include <QGlyphRun>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "UiTest.h"
#include "engine/Messages.h"
#include "engine/StartFlow.h"
#include "ui/QtMessageService.h"
#include "ui/QtText.h"

using namespace ui_test;

namespace {

// Where the character at index of text is drawn, from the left, in a line read right to left.
qreal DrawnInHebrewAt(const CString& text, int index) {
  QTextLayout layout(ToQString(text), QApplication::font());
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
  return runs.isEmpty() ? 0.0 : runs.first().boundingRect().center().x();
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  // Set once before the tests, so the check in looks() that buttons have no icon is made under
  // this style. QApplication takes ownership of it.
  void initTestCase() { QApplication::setStyle(new IconButtonsStyle); }

  void answers_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<int>("answer");
    const unsigned hebrewQuestion = MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION | MB_YESNO;
    QTest::newRow("hebrew-yes") << hebrewQuestion << int(QMessageBox::Yes) << "כן" << int(IDYES);
    QTest::newRow("hebrew-no") << hebrewQuestion << int(QMessageBox::No) << "לא" << int(IDNO);
    QTest::newRow("english-no") << (MB_ICONINFORMATION | MB_YESNO) << int(QMessageBox::No) << "&No"
                                << int(IDNO);
    QTest::newRow("hebrew-ok") << (MB_RTLREADING | MB_RIGHT | MB_ICONERROR) << int(QMessageBox::Ok)
                               << "אישור" << int(IDOK);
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
    QCOMPARE(service.Show({u"שאלה?", flags, MessageKind::kQuestion}), answer);
    QCOMPARE(seenText, buttonText);
  }

  void looks_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<bool>("right");
    QTest::newRow("hebrew-information") << (MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION)
                                        << int(QMessageBox::Information) << true << true;
    QTest::newRow("hebrew-error") << (MB_RTLREADING | MB_RIGHT | MB_ICONERROR)
                                  << int(QMessageBox::Critical) << true << true;
    QTest::newRow("hebrew-warning")
        << (MB_RTLREADING | MB_RIGHT | MB_ICONWARNING) << int(QMessageBox::Warning) << true << true;
    QTest::newRow("driver-error") << unsigned(MB_ICONERROR) << int(QMessageBox::Critical) << false
                                  << false;
    QTest::newRow("english") << unsigned(MB_ICONINFORMATION) << int(QMessageBox::Information)
                             << false << false;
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
    QCOMPARE(
        bool(label->alignment() & Qt::AlignRight) && bool(label->alignment() & Qt::AlignAbsolute),
        right);
    for (QAbstractButton* button : box->buttons()) QVERIFY(button->icon().isNull());
  }

  // Records that start with a Latin name, each on its own line in the box's direction, the
  // first letters against the leading edge; at least twelve of them in sight, more when the box
  // is made taller; closed again, the box takes its size back.
  void details_data() {
    QTest::addColumn<bool>("hebrew");
    QTest::newRow("hebrew") << true;
    QTest::newRow("english") << false;
  }
  void details() {
    QFETCH(bool, hebrew);
    QStringList records;
    for (int row = 1; row <= 30; ++row)
      records << (hebrew ? QStringLiteral("TBdoc שורה %1, לא נכתבה לטבלה letters").arg(row)
                         : QStringLiteral("TBdoc row %1, not written to letters").arg(row));
    const unsigned flags = MB_ICONINFORMATION | (hebrew ? MB_RTLREADING | MB_RIGHT : 0);
    QtMessageService service;
    struct Seen {
      QString ok, text;
      Qt::LayoutDirection direction = Qt::LeftToRight;
      int blocks = 0, linesInSight = 0, grownBy = 0, closedHeight = 0, openHeight = 0,
          startHeight = 0;
      std::vector<Qt::LayoutDirection> directions;
      std::vector<bool> startsAtLeadingEdge;
    } seen;
    AtNextModal([&seen](QWidget* modal) {
      auto* box = qobject_cast<DetailsBox*>(modal);
      QVERIFY(box);
      seen.ok = box->OkButton()->text();
      seen.text = box->Text()->text();
      seen.direction = box->layoutDirection();
      seen.startHeight = box->height();
      QVERIFY(box->Details()->isHidden());
      QTest::mouseClick(box->DetailsButton(), Qt::LeftButton);
      QTextEdit* details = box->Details();
      QVERIFY(QTest::qWaitForWindowExposed(box));
      QTRY_VERIFY(details->isVisible() && details->viewport()->height() > 0);
      seen.openHeight = box->height();
      const QTextDocument* document = details->document();
      seen.blocks = document->blockCount();
      const int width = details->viewport()->width();
      for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        seen.directions.push_back(block.textDirection());
        QTextCursor start(block);
        const int x = details->cursorRect(start).center().x();
        seen.startsAtLeadingEdge.push_back(box->isRightToLeft() ? x > width * 3 / 4
                                                                : x < width / 4);
      }
      auto bottomLine = [details] {
        return details
            ->cursorForPosition(
                QPoint(details->viewport()->width() / 2, details->viewport()->height() - 1))
            .blockNumber();
      };
      seen.linesInSight = bottomLine() + 1;
      const int before = details->height();
      box->resize(box->width(), box->height() + 100);
      QTRY_VERIFY(details->height() > before);
      seen.grownBy = details->height() - before;
      QTest::mouseClick(box->DetailsButton(), Qt::LeftButton);
      QCoreApplication::processEvents();
      seen.closedHeight = box->height();
      QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    });
    QCOMPARE(service.Show({u"הומר", flags, MessageKind::kOutcome, FromQString(records.join('\n'))}),
             int(IDOK));
    QCOMPARE(seen.ok, hebrew ? QStringLiteral("אישור") : QStringLiteral("OK"));
    QCOMPARE(seen.text, QStringLiteral("הומר"));
    QCOMPARE(seen.direction, hebrew ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(seen.blocks, 30);
    for (Qt::LayoutDirection direction : seen.directions)
      QCOMPARE(direction, hebrew ? Qt::RightToLeft : Qt::LeftToRight);
    for (bool atLeadingEdge : seen.startsAtLeadingEdge) QVERIFY(atLeadingEdge);
    QVERIFY2(seen.linesInSight >= DetailsBox::kDetailLines,
             qPrintable(QString::number(seen.linesInSight)));
    QCOMPARE(seen.grownBy, 100);
    QVERIFY(seen.openHeight > seen.startHeight);
    QCOMPARE(seen.closedHeight, seen.startHeight);
  }

  // An outcome box: titled with the program's name in its language, its icon by its flags,
  // the details button only when there are details.
  void outcomeBox_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    const unsigned hebrew = MB_RTLREADING | MB_RIGHT;
    QTest::newRow("hebrew-clean") << (hebrew | MB_ICONINFORMATION) << QString()
                                  << QStringLiteral("המרת קולווקס")
                                  << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("hebrew-refused")
        << (hebrew | MB_ICONWARNING) << QStringLiteral("a\nb") << QStringLiteral("המרת קולווקס")
        << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("english-clean")
        << unsigned(MB_ICONINFORMATION) << QString() << QStringLiteral("KolvexConv")
        << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("english-failed")
        << unsigned(MB_ICONERROR) << QStringLiteral("a") << QStringLiteral("KolvexConv")
        << int(QStyle::SP_MessageBoxCritical);
  }
  void outcomeBox() {
    QFETCH(unsigned, flags);
    QFETCH(QString, details);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QtMessageService service;
    QString seenTitle;
    bool iconShown = false;
    bool detailsButton = false;
    AtNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<DetailsBox*>(modal);
      QVERIFY(box);
      seenTitle = box->windowTitle();
      const QImage expected =
          box->style()
              ->standardIcon(QStyle::StandardPixmap(icon), nullptr, box)
              .pixmap(box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box))
              .toImage();
      for (QLabel* label : box->findChildren<QLabel*>())
        iconShown = iconShown || label->pixmap().toImage() == expected;
      detailsButton = box->DetailsButton()->isVisible();
      QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    });
    ReportSaver saver;
    saver.write = [](const std::string&) { return std::optional<std::string>(); };
    service.Show({u"done", flags, MessageKind::kOutcome, FromQString(details),
                  u"/nowhere/report.pdf", saver});
    QCOMPARE(seenTitle, title);
    QVERIFY(iconShown);
    QCOMPARE(detailsButton, !details.isEmpty());
  }

  // A long outcome with many long records, its details open: the box stays within the screen,
  // its details area still scrolls through all of them.
  void staysWithinTheScreen_data() {
    QTest::addColumn<bool>("hebrew");
    QTest::newRow("hebrew") << true;
    QTest::newRow("english") << false;
  }
  void staysWithinTheScreen() {
    QFETCH(bool, hebrew);
    QStringList records;
    for (int row = 1; row <= 2000; ++row)
      records << QStringLiteral("TBdoc %1 ").arg(row) + QString(300, u'x');
    QStringList lines;
    for (int line = 0; line < 60; ++line) lines << QStringLiteral("a line of the outcome");
    const unsigned flags = MB_ICONWARNING | (hebrew ? MB_RTLREADING | MB_RIGHT : 0);
    QtMessageService service;
    QRect frame, screen;
    int blocks = 0;
    AtNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<DetailsBox*>(modal);
      QVERIFY(box);
      QTest::mouseClick(box->DetailsButton(), Qt::LeftButton);
      QVERIFY(QTest::qWaitForWindowExposed(box));
      QCoreApplication::processEvents();
      frame = box->frameGeometry();
      screen = box->screen()->availableGeometry();
      blocks = box->Details()->document()->blockCount();
      QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    });
    service.Show({FromQString(lines.join('\n')), flags, MessageKind::kOutcome,
                  FromQString(records.join('\n'))});
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    QCOMPARE(blocks, 2000);
  }

  // During a run the busy pointer shows; a box over it gets the ordinary one, then gives it back.
  // A path set apart in a Hebrew sentence is drawn as typed, left to right, its leading slash
  // first; without the isolates the bidi algorithm carries the slash to the path's other end.
  void pathReadsAsTypedInHebrew() {
    const CString path = u"/tmp/gui2/out1/Kolvex2.dat.bak";
    const auto slashFirst = [&](const CString& text) {
      const int slash = static_cast<int>(text.find(path.substr(1))) - 1;  // the leading one
      // Drawn as typed: the slash left of the path's last letter.
      return DrawnInHebrewAt(text, slash) <
             DrawnInHebrewAt(text, slash + static_cast<int>(path.size()) - 1);
    };
    const CString isolated =
        Format(kMsgBackupKept.Get(false), Isolate(path, Embedded::kLeftToRight, false));
    QVERIFY(slashFirst(isolated));
    QVERIFY(!slashFirst(Format(kMsgBackupKept.Get(false), path)));
  }

  // A column the old database lacks is named in the Hebrew message as it reads in the file: a
  // name that starts in Hebrew from the right, its Latin part after; one that starts in Latin
  // from the left.
  void missingColumnReadsAsNamed_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("hebrewFirst");
    QTest::newRow("hebrew-then-latin") << QStringLiteral("עליהID") << true;
    QTest::newRow("latin-then-hebrew") << QStringLiteral("IDחבר") << false;
    QTest::newRow("hebrew-words") << QStringLiteral("תאריך תשלום") << true;
    QTest::newRow("latin") << QStringLiteral("zone") << false;
  }
  void missingColumnReadsAsNamed() {
    QFETCH(QString, column);
    QFETCH(bool, hebrewFirst);
    const CString name = FromQString(column);
    const CString text = DescribeSourceError(CDBException::MissingColumn(name, u"TBaliot"), false);
    const int first = static_cast<int>(text.find(name));
    const int last = first + static_cast<int>(name.size()) - 1;
    QVERIFY(first >= 0);
    // Read from where it starts: the first letter on the right of the last, or on its left.
    QCOMPARE(DrawnInHebrewAt(text, first) > DrawnInHebrewAt(text, last), hebrewFirst);
  }

  void pointerOverBusyRun() {
    QtMessageService service;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape during = Qt::WaitCursor;
    AtNextModal([&](QWidget* modal) {
      during = QApplication::overrideCursor()->shape();
      QTest::keyClick(modal, Qt::Key_Return);
    });
    QCOMPARE(service.Show({u"done", MB_ICONINFORMATION, MessageKind::kInformation}), int(IDOK));
    QCOMPARE(during, Qt::ArrowCursor);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
  }
};

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
