// The progress window of a run: the part in the user's words with its counts, a width that does
// not follow the text, the percentage beside the bar, and a window that stays until the run
// closes it.
#include <QLabel>
#include <QProgressBar>

#include "UiTest.h"
#include "ui/RunProgress.h"

using namespace ui_test;

namespace {

// Every source table a run reads.
const char16_t* const kTables[] = {
    u"TBmitpall",      u"TBtarifdemihaver", u"TBkabalot", u"TBteromot", u"TBhothahot",
    u"TBtypealiot",    u"TBaliot",          u"TBdoc",     u"TBezormap", u"TBmap",
    u"TBeroeihashboa", u"TBeroeimkvoeim"};

}  // namespace

class ProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void text_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qlonglong>("rows");
    QTest::addColumn<qlonglong>("catalog");  // -1: none
    QTest::addColumn<QString>("expected");
    QTest::newRow("hebrew") << false << "TBteromot" << 84230LL << 100000LL
                            << QStringLiteral("תרומות והתחייבויות: 84,230 מתוך 100,000");
    QTest::newRow("english") << true << "TBteromot" << 84230LL << 100000LL
                             << QStringLiteral("Donations and pledges: 84,230 of 100,000");
    QTest::newRow("hebrew-members")
        << false << "TBmitpall" << 5LL << 1200LL << QStringLiteral("מתפללים: 5 מתוך 1,200");
    QTest::newRow("english-seats")
        << true << "TBmap" << 1000LL << 1000LL << QStringLiteral("Seats: 1,000 of 1,000");
    QTest::newRow("no-catalog") << false << "TBdoc" << 12345LL << -1LL
                                << QStringLiteral("מכתבים: 12,345");
    QTest::newRow("unknown-table")
        << true << "TBother" << 7LL << 9LL << QStringLiteral("TBother: 7 of 9");
  }
  void text() {
    QFETCH(bool, english);
    QFETCH(QString, table);
    QFETCH(qlonglong, rows);
    QFETCH(qlonglong, catalog);
    QFETCH(QString, expected);
    const std::optional<long long> count =
        catalog < 0 ? std::nullopt : std::optional<long long>(catalog);
    QCOMPARE(RunProgress::Text(english, FromQString(table), rows, count), expected);
  }

  // Every table read has a name of its own in each language, none of them the table's.
  void everyTableNamed() {
    for (bool english : {false, true}) {
      QStringList names;
      for (const char16_t* table : kTables) {
        const QString name = RunProgress::PartName(english, table);
        QVERIFY2(!name.startsWith(QStringLiteral("TB")), qPrintable(name));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
      }
    }
  }

  // Whatever part and counts it shows, the window keeps its size and shows the whole line; the
  // percentage stands beside the bar, never on it.
  void sizeAndPercentage_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("hebrew") << false;
    QTest::newRow("english") << true;
  }
  void sizeAndPercentage() {
    QFETCH(bool, english);
    ProgressWindow window(nullptr, english);
    window.SetProgress({u"TBdoc", 1, 10, 1, 10});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
    const QSize size = window.size();
    auto* part = window.findChild<QLabel*>(QStringLiteral("part"));
    for (const char16_t* table : kTables) {
      for (long long rows : {0LL, 9'999LL, 4'999'999LL}) {
        window.SetProgress({table, rows, 9'999'999, rows, 99'999'999});
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), size);
        QVERIFY2(part->fontMetrics().horizontalAdvance(window.PartText()) <=
                     part->contentsRect().width(),
                 qPrintable(window.PartText()));
      }
    }

    // The bar and its percentage are of the whole run, the line of the part being read.
    window.SetProgress({u"TBteromot", 40'415, 84'230, 140'415, 200'000});
    QCOMPARE(window.PartText(), english ? QStringLiteral("Donations and pledges: 40,415 of 84,230")
                                        : QStringLiteral("תרומות והתחייבויות: 40,415 מתוך 84,230"));
    QCOMPARE(window.PercentText(), QStringLiteral("70%"));
    QCOMPARE(window.Bar()->value() * 1.0 / window.Bar()->maximum(), 0.702);
    QVERIFY(!window.Bar()->isTextVisible());
    auto* percent = window.findChild<QLabel*>(QStringLiteral("percent"));
    QCOMPARE(percent->text(), QStringLiteral("70%"));
    QVERIFY(!percent->geometry().intersects(window.Bar()->geometry()));
    QVERIFY(percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) <=
            percent->contentsRect().width());
    // A run's count beyond what a bar can hold still moves the bar.
    window.SetProgress({u"TBteromot", 1'000'000, std::nullopt, 3'000'000'000, 4'000'000'000});
    QCOMPARE(window.PercentText(), QStringLiteral("75%"));
    QCOMPARE(window.Bar()->value() * 1.0 / window.Bar()->maximum(), 0.75);
    // Past the count (a catalog out of date), the bar stays full.
    window.SetProgress({u"TBteromot", 90'000, 84'230, 210'000, 200'000});
    QCOMPARE(window.PercentText(), QStringLiteral("100%"));
    // Without a count, no percentage: the bar only shows that work goes on.
    window.SetProgress({u"TBdoc", 12, std::nullopt, 0, 0});
    QCOMPARE(window.PercentText(), QString());
    QCOMPARE(window.Bar()->maximum(), 0);
  }

  // Escape and the close box leave it on screen while the run goes on, and it says why.
  void staysUntilTheRunEnds() {
    QWidget owner;
    RunProgress progress(&owner, false);
    progress.OnRow({u"TBmitpall", 1, 100, 1, 1000});
    auto* window = owner.findChild<ProgressWindow*>();
    QVERIFY(window);
    QVERIFY(!window->isVisible());  // not yet: a short run shows none
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->close());
    QCoreApplication::processEvents();
    QVERIFY(window->isVisible());
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("note"))->text(),
             QStringLiteral("לא ניתן לעצור את ההמרה באמצע; החלון ייסגר כשהיא תסתיים."));
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    progress.Close();
    QVERIFY(!owner.findChild<ProgressWindow*>());
  }

  // A message of a run closes the window first, then reaches the service whole, whatever it
  // tells: a terminal or a test tells a problem from information by its kind alone.
  void messagesCloseTheWindowAndKeepTheirKind() {
    for (const MessageKind kind : {MessageKind::kInformation, MessageKind::kProblem,
                                   MessageKind::kQuestion, MessageKind::kOutcome}) {
      QWidget owner;
      RunProgress progress(&owner, true);
      progress.OnRow({u"TBmitpall", 1, 100, 1, 1000});
      QVERIFY(owner.findChild<ProgressWindow*>());
      testing_support::RecordingMessages shown;
      shown.answers = {IDYES};
      ProgressClosingMessages messages(progress, shown);
      const unsigned flags =
          MB_ICONWARNING | (kind == MessageKind::kQuestion ? unsigned(MB_YESNO) : 0u);
      const int answer = messages.Show({u"text", flags, kind, u"details"});
      QCOMPARE(answer, kind == MessageKind::kQuestion ? int(IDYES) : int(IDOK));
      QVERIFY(!owner.findChild<ProgressWindow*>());
      QCOMPARE(shown.messages.size(), std::size_t(1));
      QCOMPARE(shown.messages[0].text, std::string("text"));
      QCOMPARE(shown.messages[0].flags, flags);
      QCOMPARE(shown.messages[0].kind, kind);
    }
  }
};

QTEST_MAIN(ProgressTest)
#include "ProgressTest.moc"
