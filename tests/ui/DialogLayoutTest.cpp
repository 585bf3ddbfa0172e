// The conversion dialog and the about box as built from their templates: texts, tab order,
// geometry in pixels from dialog units, the Hebrew ones mirrored.
#include <QLabel>
#include <QPushButton>

#include "UiTest.h"
#include "ui/DialogTemplate.h"
#include "ui/Resource.h"

using namespace ui_test;

namespace {

// Position and size in dialog units, before any mirroring.
struct Place {
  int id, x, y, cx, cy;
};

// The conversion dialog's controls in template order, in dialog units.
std::vector<Place> ConvertPlaces(bool hebrew) {
  // The order matters: geometry() compares entry i with the window's control i. The Hebrew layout
  // differs only in one label's height, 17 units against 23.
  return {{IDC_STATIC, 5, 4, 169, 10},
          {IDC_SOURCE_PATH, 5, 16, 267, 13},
          {IDC_STATIC, 5, 39, 223, 10},
          {IDC_TARGET_FOLDER, 5, 50, 267, 13},
          {IDC_BROWSE_SOURCE, 277, 16, 38, 12},
          {IDC_BROWSE_TARGET, 277, 50, 38, 12},
          {IDC_STATIC, 7, 97, 306, hebrew ? 17 : 23},
          {IDC_START, 89, 118, 66, 27},
          {IDOK, 156, 118, 66, 27},
          {IDC_LANGUAGE, 277, 118, 38, 27},
          {IDC_STATIC, 7, 67, 306, 28}};
}

// The button comes first although it is placed low in the box; aboutFitsItsText relies on index 3
// being the contact details.
std::vector<Place> AboutPlaces() {
  return {{IDOK, 93, 35, 50, 16},
          {IDC_STATIC, 0, 1, 235, 8},
          {IDC_STATIC, 0, 10, 235, 9},
          {IDC_STATIC, 0, 18, 235, 15},
          {IDC_STATIC, 11, 25, 20, 20}};
}

// The casts find the control's actual kind. Another kind gives a null QString, which compares
// equal to an empty one.
QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  return {};
}

// Pixels from dialog units: a quarter of the font's average character width, an eighth of its
// height, rounded to the nearest pixel.
QRect Expected(const QFont& font, int x, int y, int cx, int cy) {
  const QFontMetrics metrics(font);
  // The average is taken over the 52 upper and lower case letters, then rounded to a whole pixel
  // before it is used as a unit, so 6.4 counts as 6.
  const double width = metrics.horizontalAdvance(
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                       52.0;
  const int unitX = static_cast<int>(width + 0.5);
  const int unitY = metrics.height();
  // Adding half the divisor makes the integer division round to nearest, for values that are not
  // negative. With a unit of 6 pixels, x = 5 gives (30 + 2) / 4 = 8, where the exact value is 7.5.
  auto px = [](int du, int unit, int per) { return (du * unit + per / 2) / per; };
  return QRect(px(x, unitX, 4), px(y, unitY, 8), px(cx, unitX, 4), px(cy, unitY, 8));
}

}  // namespace

// Each test builds a DialogWindow straight from a loaded template and inspects it without a modal
// loop. QTest runs a slot once for each row of the slot with the same name plus _data. The message
// service, dialog and window are declared in that order because each is passed to the next one's
// constructor, and they are destroyed in reverse.
class DialogLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void texts_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");
    // Texts stand in control order, as in ConvertPlaces; the two empty ones are the path boxes.
    // The cast to int makes the value match the column's declared type, which QTest checks.
    QTest::newRow("convert-hebrew")
        << int(IDD_CONVERT_HE) << QStringLiteral("המרת מסד נתונים מקולווקס לקולווקס 2")
        << QStringList{"בחר את הנתיב למסד הנתונים הישן:",
                       "",
                       "בחר את נתיב היעד:",
                       "",
                       "עיון...",
                       "עיון...",
                       "לאחר ההמרה עליך לוודא שמסד הנתונים המומר יהיה ממוקם באותה תיקיה יחד עם "
                       "תוכנת קולווקס 2.",
                       "התחל בהמרה",
                       "סגור",
                       "English\nאנגלית",
                       "מסד הנתונים להמרה חייב להיות מקולווקס גירסא 1.121 ומעלה.\n\nתמונות של "
                       "מתפללים לא יומרו למסד הנתונים החדש!"};
    QTest::newRow("convert-english")
        << int(IDD_CONVERT_EN) << QStringLiteral("Convert database from Kolvex 1 to Kolvex 2")
        << QStringList{"Choose the path to the old database:",
                       "",
                       "Choose the target path:",
                       "",
                       "Browse...",
                       "Browse...",
                       "After the conversion you must make sure that the converted database will "
                       "be placed in the same folder as the Kolvex2 software.",
                       "Start Converting",
                       "Close",
                       "עברית\nHebrew",
                       "The soure database must be of Kolvex version 1.121.*\n\nProfile pictures "
                       "will NOT be converted to the new database!"};
    QTest::newRow("about-hebrew") << int(IDD_ABOUT_HE) << QStringLiteral("אודות...")
                                  << QStringList{"סגור", "תוכנת המרת מסד נתונים לקולווקס."};
    QTest::newRow("about-english") << int(IDD_ABOUT_EN) << QStringLiteral("About...")
                                   << QStringList{"OK", "Conversion tool for Kolvex 1 Database."};
  }
  void texts() {
    QFETCH(int, templateId);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    testing_support::RecordingMessages messages;
    CDialog dialog(messages);
    DialogWindow window(dialog, LoadDialogTemplate(templateId));
    QCOMPARE(window.windowTitle(), caption);
    // The loop runs over the expected texts, not the controls, so the about rows check only the
    // button and the first label of five controls.
    for (int i = 0; i < texts.size(); ++i) QCOMPARE(TextOf(window.Controls()[i]), texts[i]);
  }

  void tabOrder_data() {
    QTest::addColumn<int>("templateId");
    QTest::newRow("hebrew") << int(IDD_CONVERT_HE);
    QTest::newRow("english") << int(IDD_CONVERT_EN);
  }
  void tabOrder() {
    QFETCH(int, templateId);
    testing_support::RecordingMessages messages;
    CDialog dialog(messages);
    DialogWindow window(dialog, LoadDialogTemplate(templateId));
    window.show();
    QApplication::setActiveWindow(&window);
    // QApplication::focusWidget() needs an active window, so the test waits for activation before
    // it sets the focus and sends keys.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.GetDlgItem(IDC_SOURCE_PATH)->setFocus();
    // Starting from the source box, seven Tab presses visit the other six controls and wrap round
    // to the start. Both path boxes come before their browse buttons, and labels are skipped.
    const std::vector<int> order = {
        IDC_TARGET_FOLDER, IDC_BROWSE_SOURCE, IDC_BROWSE_TARGET, IDC_START, IDOK,
        IDC_LANGUAGE,      IDC_SOURCE_PATH};
    for (int id : order) {
      // The key goes to whichever control has the focus now, so each step continues from the one
      // before.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), window.GetDlgItem(id));
    }
  }

  // Controls placed from dialog units, mirrored in Hebrew. A text that needs more lines than
  // its place gets them, and what lies below moves down: the about box's contact details (two
  // lines in 15 units, where a line takes 8) always do, so there only the columns are the
  // template's (aboutFitsItsText checks the rows).
  void geometry_data() {
    // cx and cy are the whole window's size in dialog units; grows says whether the window must
    // end up taller than that.
    QTest::addColumn<int>("templateId");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::addColumn<bool>("grows");
    QTest::newRow("convert-hebrew") << int(IDD_CONVERT_HE) << true << 320 << 148 << false;
    QTest::newRow("convert-english") << int(IDD_CONVERT_EN) << false << 320 << 148 << false;
    QTest::newRow("about-hebrew") << int(IDD_ABOUT_HE) << true << 235 << 55 << true;
    QTest::newRow("about-english") << int(IDD_ABOUT_EN) << false << 235 << 55 << true;
  }
  void geometry() {
    QFETCH(int, templateId);
    QFETCH(bool, mirrored);
    QFETCH(int, cx);
    QFETCH(int, cy);
    QFETCH(bool, grows);
    testing_support::RecordingMessages messages;
    CDialog dialog(messages);
    DialogWindow window(dialog, LoadDialogTemplate(templateId));
    QCOMPARE(window.font().pointSize(), 8);
    // Only the size matters here, so the origin is left at 0, 0.
    const QSize templateSize = Expected(window.font(), 0, 0, cx, cy).size();
    QCOMPARE(window.width(), templateSize.width());
    QCOMPARE(window.height() > templateSize.height(), grows);
    // The comparison above rules out only a taller window when grows is false; this one catches a
    // shorter one as well.
    if (!grows) QCOMPARE(window.height(), templateSize.height());
    const bool about = templateId == IDD_ABOUT_HE || templateId == IDD_ABOUT_EN;
    const std::vector<Place> places = about ? AboutPlaces() : ConvertPlaces(mirrored);
    // QCOMPARE leaves the function on failure, so the loop below indexes Controls() only when the
    // counts agree.
    QCOMPARE(window.Controls().size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
      const Place& p = places[i];
      QRect expected = Expected(window.font(), p.x, p.y, p.cx, p.cy);
      // Mirroring is done in pixels, after rounding, and turns the left margin into the right one.
      // With a 6 pixel unit the window is 480 wide and the first label has x = 8 and width 254, so
      // it moves to 480 - 8 - 254 = 218, leaving 8 pixels on its right.
      if (mirrored) expected.moveLeft(window.width() - expected.x() - expected.width());
      const QRect actual = window.Controls()[i]->geometry();
      if (grows) {
        QCOMPARE(actual.x(), expected.x());
        QCOMPARE(actual.width(), expected.width());
      } else {
        QCOMPARE(actual, expected);
      }
      // Several labels share IDC_STATIC, so looking up that id could not identify one of them.
      if (p.id != IDC_STATIC) QCOMPARE(window.GetDlgItem(p.id), window.Controls()[i]);
    }
    QCOMPARE(window.layoutDirection(), mirrored ? Qt::RightToLeft : Qt::LeftToRight);
  }

  // The about box at 96 dpi's font and at 144 dpi's (8 points, and 12 as 8 at 144 dpi is): every
  // text shows all its lines, the button stays below them, everything inside the window.
  void aboutFitsItsText_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("hebrew-96dpi") << int(IDD_ABOUT_HE) << 8;
    QTest::newRow("hebrew-144dpi") << int(IDD_ABOUT_HE) << 12;
    QTest::newRow("english-96dpi") << int(IDD_ABOUT_EN) << 8;
    QTest::newRow("english-144dpi") << int(IDD_ABOUT_EN) << 12;
  }
  void aboutFitsItsText() {
    QFETCH(int, templateId);
    QFETCH(int, pointSize);
    DialogTemplate tmpl = LoadDialogTemplate(templateId);
    // The size is changed in the template before the window is built, so that the layout is worked
    // out with the larger font.
    tmpl.pointSize = pointSize;
    testing_support::RecordingMessages messages;
    CDialog dialog(messages);
    DialogWindow window(dialog, tmpl);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect button = window.GetDlgItem(IDOK)->geometry();
    for (QWidget* control : window.Controls()) {
      QVERIFY(window.rect().contains(control->geometry()));
      auto* label = qobject_cast<QLabel*>(control);
      // Labels without text have no lines to measure, and the button is not a QLabel; both were
      // still checked to lie inside the window.
      if (!label || label->text().isEmpty()) continue;
      // heightForWidth gives the height the text needs once wrapped to the label's actual width.
      QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
      // QRect::bottom() is the last row inside the rectangle, so touching is allowed: a label at y
      // = 10 with height 20 has bottom 29 and passes with the button at 30.
      QVERIFY2(label->geometry().bottom() < button.top(), qPrintable(label->text()));
    }
    // The support address, on the contact details' second line, whole.
    auto* contact = qobject_cast<QLabel*>(window.Controls()[3]);
    // Confirms that index 3 really is the contact label before its height is judged.
    QVERIFY(contact->text().contains('@'));
    QVERIFY(contact->height() >= 2 * contact->fontMetrics().height());
  }

  // Hebrew labels read right to left against the right edge; paths read left to right.
  void readingOrder() {
    testing_support::RecordingMessages messages;
    CDialog he(messages);
    DialogWindow hebrew(he, LoadDialogTemplate(IDD_CONVERT_HE));
    auto* label = qobject_cast<QLabel*>(hebrew.Controls()[0]);
    QCOMPARE(label->layoutDirection(), Qt::RightToLeft);
    QVERIFY(label->alignment() & Qt::AlignRight);
    // In a right-to-left widget Qt swaps AlignLeft and AlignRight unless AlignAbsolute is set, so
    // AlignRight alone would put the text at the left edge.
    QVERIFY(label->alignment() & Qt::AlignAbsolute);
    QCOMPARE(hebrew.GetDlgItem(IDC_SOURCE_PATH)->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(hebrew.GetDlgItem(IDC_BROWSE_SOURCE)->layoutDirection(), Qt::RightToLeft);
    // Index 10 is the last control in template order, the note about the source version and
    // pictures, which is centred instead.
    QVERIFY(qobject_cast<QLabel*>(hebrew.Controls()[10])->alignment() & Qt::AlignHCenter);

    CDialog en(messages);
    DialogWindow english(en, LoadDialogTemplate(IDD_CONVERT_EN));
    QVERIFY(qobject_cast<QLabel*>(english.Controls()[0])->alignment() & Qt::AlignLeft);
    QCOMPARE(english.Controls()[0]->layoutDirection(), Qt::LeftToRight);
  }

  // Only the about box has a default button; the conversion dialog's Close is not one.
  void defaultButtons() {
    testing_support::RecordingMessages messages;
    CDialog a(messages), b(messages);
    DialogWindow about(a, LoadDialogTemplate(IDD_ABOUT_HE));
    DialogWindow convert(b, LoadDialogTemplate(IDD_CONVERT_HE));
    QVERIFY(qobject_cast<QPushButton*>(about.GetDlgItem(IDOK))->isDefault());
    for (QPushButton* button : convert.findChildren<QPushButton*>()) {
      QVERIFY(!button->isDefault());
      // In a QDialog an auto-default button becomes the default when it gets the focus, so
      // checking isDefault() alone would not be enough.
      QVERIFY(!button->autoDefault());
    }
  }
};

// Generates a main() that creates the application object and runs the private slots. The moc
// output is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_MAIN(DialogLayoutTest)
#include "DialogLayoutTest.moc"
