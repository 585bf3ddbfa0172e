// The application's language cycle: Hebrew first, the language button builds a new dialog in
// the other language with the paths typed so far, any other end of the dialog ends the program;
// the about box follows the dialog's language.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <filesystem>

#include "UiTest.h"
#include "ui/KolvexConvApp.h"
#include "ui/Resource.h"

using namespace ui_test;

namespace {

// Each test queues its steps before it opens a dialog, because InitInstance and DoModal return
// only after the dialogs have closed. A step looks at the open window, then presses what moves the
// program on; where that opens another dialog, the step for the next one is queued first. What the
// steps record goes into locals of the test, and the comparisons run once the blocking call is
// back.
const QString kHebrewCaption = QStringLiteral("המרת מסד נתונים מקולווקס לקולווקס 2");
const QString kEnglishCaption = QStringLiteral("Convert database from Kolvex 1 to Kolvex 2");

struct Seen {
  QString caption;
  Qt::LayoutDirection direction;
  QString source;
  QString target;
};

// Copies the values out by value, since the window is gone by the time they are compared.
Seen Look(QWidget* window) {
  return {window->windowTitle(), window->layoutDirection(), ItemText(window, IDC_SOURCE_PATH),
          ItemText(window, IDC_TARGET_FOLDER)};
}

// Runs step on the popup menu once it shows.
void AtPopup(std::function<void(QWidget*)> step) {
  // The finder answers null while no popup is active or the active one is not yet visible, so a
  // menu still being opened does not count as found.
  AtWindow(
      []() -> QWidget* {
        QWidget* popup = QApplication::activePopupWidget();
        return popup && popup->isVisible() ? popup : nullptr;
      },
      std::move(step));
}

}  // namespace

class LanguageCycleTest : public QObject {
  Q_OBJECT
 private slots:
  void languageButtonTwice() {
    ScratchHome home;
    std::filesystem::create_directories(home / "Desktop");
    const QString desktop = QString::fromStdString(home / "Desktop");
    std::vector<Seen> seen;
    // Typed in the source box; the target box given a path, then emptied.
    auto switchLanguage = [&seen](QWidget* window) {
      seen.push_back(Look(window));
      auto* dialog = static_cast<DialogWindow*>(window);
      QTest::keyClicks(dialog->GetDlgItem(IDC_SOURCE_PATH), "typed");
      auto* target = qobject_cast<QLineEdit*>(dialog->GetDlgItem(IDC_TARGET_FOLDER));
      target->setText(seen.size() == 1 ? QStringLiteral("/elsewhere") : QString());
      Click(window, IDC_LANGUAGE);
    };
    AtNextModal([&](QWidget* first) {
      AtNextModal([&](QWidget* second) {
        AtNextModal([&](QWidget* third) {
          seen.push_back(Look(third));
          Click(third, IDOK);
        });
        switchLanguage(second);
      });
      switchLanguage(first);
    });
    testing_support::RecordingMessages messages;
    QCOMPARE(CKolvexConvApp(messages).InitInstance(), false);
    QCOMPARE(seen.size(), size_t(3));
    QCOMPARE(seen[0].caption, kHebrewCaption);
    QCOMPARE(seen[0].direction, Qt::RightToLeft);
    QCOMPARE(seen[1].caption, kEnglishCaption);
    QCOMPARE(seen[1].direction, Qt::LeftToRight);
    QCOMPARE(seen[2].caption, kHebrewCaption);
    QCOMPARE(seen[2].direction, Qt::RightToLeft);
    // What was typed goes on into the next dialog; a box left empty takes its default.
    QCOMPARE(seen[0].source, QString());
    QCOMPARE(seen[0].target, desktop);
    QCOMPARE(seen[1].source, QStringLiteral("typed"));
    QCOMPARE(seen[1].target, QStringLiteral("/elsewhere"));
    QCOMPARE(seen[2].source, QStringLiteral("typedtyped"));
    QCOMPARE(seen[2].target, desktop);
  }

  void endings_data() {
    QTest::addColumn<QString>("how");
    // The row's name is also its value; "close-box" has no branch of its own in endings() and
    // lands in the final else.
    for (const char* how :
         {"enter-in-source", "enter-in-target", "close-button", "escape", "close-box"})
      QTest::newRow(how) << how;
  }
  void endings() {
    QFETCH(QString, how);
    ScratchHome home;
    int dialogs = 0;
    AtNextModal([&](QWidget* window) {
      ++dialogs;
      auto* dialog = static_cast<DialogWindow*>(window);
      // Key_Return is the main key and Key_Enter the keypad's, so the two rows cover both keys as
      // well as both boxes.
      if (how == "enter-in-source")
        QTest::keyClick(dialog->GetDlgItem(IDC_SOURCE_PATH), Qt::Key_Return);
      else if (how == "enter-in-target")
        QTest::keyClick(dialog->GetDlgItem(IDC_TARGET_FOLDER), Qt::Key_Enter);
      else if (how == "close-button")
        Click(window, IDOK);
      else if (how == "escape")
        QTest::keyClick(dialog->GetDlgItem(IDC_SOURCE_PATH), Qt::Key_Escape);
      else
        window->close();
      // Should the dialog stay open, the test fails instead of hanging.
      QTimer::singleShot(2000, dialog, [&dialogs, dialog] {
        // The dialog is the timer's context object, so destroying it cancels the call and the
        // count stays 1. If the timer does fire, -1 fails the comparison with 1.
        dialogs = -1;
        dialog->EndDialog(IDCANCEL);
      });
    });
    testing_support::RecordingMessages messages;
    QCOMPARE(CKolvexConvApp(messages).InitInstance(), false);
    QCOMPARE(dialogs, 1);
  }

  void aboutBox_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("hebrew-f1") << false << false << "אודות..."
                               << "תוכנת המרת מסד נתונים לקולווקס.";
    QTest::newRow("hebrew-menu") << false << true << "אודות..."
                                 << "תוכנת המרת מסד נתונים לקולווקס.";
    QTest::newRow("english-f1") << true << false << "About..."
                                << "Conversion tool for Kolvex 1 Database.";
    QTest::newRow("english-menu") << true << true << "About..."
                                  << "Conversion tool for Kolvex 1 Database.";
  }
  void aboutBox() {
    QFETCH(bool, english);
    QFETCH(bool, byMenu);
    QFETCH(QString, caption);
    QFETCH(QString, firstLine);
    ScratchHome home;
    // What the steps saw. The steps run from timers after the lambdas that queued them have
    // returned, so they reach it through a pointer copied into each of them.
    struct Seen {
      QString menuEntry, caption, line;
      Qt::LayoutDirection direction = Qt::LeftToRight;
    } seen;
    Seen* s = &seen;
    testing_support::RecordingMessages messages;
    CKolvexConvDlg dlg(english, messages);
    AtNextModal([s, byMenu](QWidget* window) {
      AtNextModal([s](QWidget* about) {
        s->caption = about->windowTitle();
        s->direction = about->layoutDirection();
        // Found by position: the about box's second control has to stay the label with the first
        // line, or this index must change with it.
        s->line = qobject_cast<QLabel*>(static_cast<DialogWindow*>(about)->Controls()[1])->text();
        QTest::keyClick(about, Qt::Key_Return);  // its default button
      });
      if (byMenu) {
        AtPopup([s](QWidget* popup) {
          auto* menu = qobject_cast<QMenu*>(popup);
          // The last entry that is not a separator wins, so the comparison below also expects the
          // about entry to come last.
          for (QAction* action : menu->actions())
            if (!action->isSeparator()) s->menuEntry = action->text();
          // Down highlights the first entry and Return triggers it.
          QTest::keyClick(popup, Qt::Key_Down);
          QTest::keyClick(popup, Qt::Key_Return);
        });
        // A right click on the dialog's note.
        QWidget* note = static_cast<DialogWindow*>(window)->Controls()[10];
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                note->mapToGlobal(QPoint(5, 5)));
        // sendEvent delivers at once and does not take the event over, so it may live on the
        // stack.
        QApplication::sendEvent(note, &click);
      } else {
        QTest::keyClick(window, Qt::Key_F1);
      }
      window->close();
    });
    dlg.DoModal();
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.line, firstLine);
    QCOMPARE(seen.direction, english ? Qt::LeftToRight : Qt::RightToLeft);
    // The menu entry is expected in English in the Hebrew dialog too.
    if (byMenu) QCOMPARE(seen.menuEntry, QStringLiteral("&About KolvexConv..."));
  }
};

QTEST_MAIN(LanguageCycleTest)
#include "LanguageCycleTest.moc"
