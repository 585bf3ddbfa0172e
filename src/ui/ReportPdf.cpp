#include "ui/ReportPdf.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include "engine/Messages.h"
#include "engine/Run.h"
#include "platform/Files.h"
#include "ui/QtText.h"

namespace {

constexpr Message kTitle{u"Conversion report", u"דוח המרה"};
constexpr Message kSource{u"Old database", u"המסד הישן"};
constexpr Message kTarget{u"New file", u"הקובץ החדש"};
constexpr Message kBackup{u"Backup of the earlier file", u"גיבוי הקובץ הקודם"};
constexpr Message kWhen{u"Date and time", u"תאריך ושעה"};
constexpr Message kNone{u"none", u"אין"};
constexpr Message kOutcome{u"Outcome", u"התוצאה"};
constexpr Message kLedgers{u"Records and amounts: read = written + refused + left out",
                           u"רשומות וסכומים: נקראו = נכתבו + נדחו + הושארו בחוץ"};
constexpr Message kRecords{u"Records", u"רשומות"};
constexpr Message kRead{u"Read", u"נקראו"};
constexpr Message kWritten{u"Written", u"נכתבו"};
constexpr Message kRefused{u"Refused", u"נדחו"};
constexpr Message kLeftOut{u"Left out", u"הושארו בחוץ"};
constexpr Message kBalances{u"Balances", u"מתאזן"};
constexpr Message kCount{u"records", u"רשומות"};
constexpr Message kAmounts{u"amounts", u"סכומים"};
constexpr Message kYes{u"yes", u"כן"};
constexpr Message kOff{u"no, %1 unaccounted", u"לא, %1 לא נמצאו בחשבון"};
constexpr Message kUnknown{u"unknown", u"לא ידוע"};
constexpr Message kNotAddedUp{u"not added up: an amount is not a number, or too large",
                              u"לא סוכמו: סכום שאינו מספר, או גדול מדי"};
constexpr Message kRuleLine{u"%1 left out: %2", u"%1 הושארו בחוץ: %2"};
constexpr Message kNotFromSource{
    u"records of the new file not made from a record of the old one: %1",
    u"רשומות בקובץ החדש שלא נוצרו מרשומה של הישן: %1"};
constexpr Message kRefusedTitle{u"Records the new database refused: %1",
                                u"רשומות שהמסד החדש דחה: %1"};
constexpr Message kRecord{u"Record", u"רשומה"};
constexpr Message kDetails{u"What identifies it", u"פרטים מזהים"};
constexpr Message kWhy{u"Why", u"הסיבה"};
constexpr Message kWarnings{u"Warnings", u"אזהרות"};

// Builds the report's HTML in the interface language.
class Html {
 public:
  explicit Html(bool english) : m_english(english) {}
  bool English() const { return m_english; }

  QString Word(const Message& message) const { return QString::fromUtf16(message.Get(m_english)); }
  // Text from the program or the file, escaped.
  static QString Text(const CString& text) { return ToQString(text).toHtmlEscaped(); }
  // A path, a table name or a figure reads left to right inside a Hebrew sentence too (a
  // figure keeps its sign on its left).
  QString LeftToRight(const CString& text) const {
    return Text(Isolate(text, Embedded::kLeftToRight, m_english));
  }
  QString Amount(long long agorot) const { return LeftToRight(FormatAmount(agorot)); }
  QString Count(long long count) const { return LeftToRight(FormatCount(count)); }
  // A refused record's label. Its parts are separated by commas; in English each keeps its own
  // direction, so that a Hebrew name does not carry the figures after it into its own order.
  QString Label(const CString& label) const {
    if (!m_english) return Text(label);
    QStringList parts = ToQString(label).split(", ");
    for (QString& part : parts) part = QChar(0x2068) + part + QChar(0x2069);
    return parts.join(", ").toHtmlEscaped();
  }

  void Add(const QString& html) { m_html += html; }
  void Heading(const QString& text) {
    m_html += "<h3 style=\"margin-top: 12px; margin-bottom: 4px\">" + text + "</h3>";
  }
  void Paragraph(const QString& html) { m_html += "<p>" + html + "</p>"; }
  void Table(const QString& attributes) { m_html += "<table " + attributes + ">"; }
  void GridTable() {
    Table(
        "width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
        "style=\"border-collapse: collapse; border-style: solid; border-color: #808080\"");
  }
  // Qt lays a table's columns out left to right whatever the text's direction: a Hebrew row
  // starts on the right by listing its cells the other way round.
  void Row(QStringList cells) {
    if (!m_english) std::reverse(cells.begin(), cells.end());
    m_html += "<tr>" + cells.join("") + "</tr>";
  }
  // The header row, repeated on each page the table spans.
  void HeaderRow(QStringList titles) {
    for (QString& title : titles) title = "<th bgcolor=\"#e8e8e8\">" + title + "</th>";
    m_html += "<thead>";
    Row(titles);
    m_html += "</thead>";
  }
  QString Document() const {
    return "<html><body dir=\"" + QString(m_english ? "ltr" : "rtl") + "\">" + m_html +
           "</body></html>";
  }

 private:
  bool m_english;
  QString m_html;
};

QString Cell(const QString& html, const QString& attributes = {}) {
  return "<td" + (attributes.isEmpty() ? "" : " " + attributes) + ">" + html + "</td>";
}
QString NumberCell(const QString& figure) { return Cell(figure, "align=\"right\""); }

void AddFiles(Html& html, const LastRun& run) {
  const auto row = [&html](const Message& label, const QString& value) {
    html.Row({Cell("<b>" + html.Word(label) + "</b>"), Cell(value)});
  };
  const QString none = html.Word(kNone);
  // Its place on the page follows the text's direction, as its columns do not.
  html.Table(QString("cellspacing=\"0\" cellpadding=\"3\" align=\"") +
             (html.English() ? "left" : "right") + "\"");
  row(kSource, html.LeftToRight(run.sourcePath));
  row(kTarget, run.targetPath.empty() ? none : html.LeftToRight(run.targetPath));
  row(kBackup, run.backupPath ? html.LeftToRight(*run.backupPath) : none);
  row(kWhen,
      html.LeftToRight(FromQString(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"))));
  html.Add("</table>");
}

// A ledger's lines: its records, its amounts for a money table, each rule that left rows out,
// and the rows of the new file that no source row made.
void AddLedger(Html& html, const Ledger& ledger) {
  const int lines = 1 + (ledger.money ? 1 : 0) + static_cast<int>(ledger.leftOutRules.size()) +
                    (ledger.rowsNotFromSource > 0 ? 1 : 0);
  const auto balance = [&html](long long off, const QString& offText) {
    return Cell(off == 0 ? html.Word(kYes) : html.Word(kOff).arg(offText));
  };
  const long long rowsOff =
      ledger.rowsRead - ledger.rowsWritten - ledger.rowsRefused - ledger.rowsLeftOut;
  html.Row({Cell("<b>" + Html::Text(ledger.kind) + "</b><br><small>" +
                     html.LeftToRight(ledger.sourceTable) + "</small>",
                 "rowspan=\"" + QString::number(lines) + "\""),
            Cell(html.Word(kCount)), NumberCell(html.Count(ledger.rowsRead)),
            NumberCell(html.Count(ledger.rowsWritten)), NumberCell(html.Count(ledger.rowsRefused)),
            NumberCell(html.Count(ledger.rowsLeftOut)), balance(rowsOff, html.Count(rowsOff))});
  if (ledger.money && !ledger.amountsCountable) {
    html.Row({Cell(html.Word(kAmounts)), Cell(html.Word(kNotAddedUp), "colspan=\"5\"")});
  } else if (ledger.money) {
    const long long off = ledger.amountRead - ledger.amountWritten - ledger.amountRefused -
                          ledger.amountLeftOut.value_or(0);
    html.Row({Cell(html.Word(kAmounts)), NumberCell(html.Amount(ledger.amountRead)),
              NumberCell(html.Amount(ledger.amountWritten)),
              NumberCell(html.Amount(ledger.amountRefused)),
              ledger.amountLeftOut ? NumberCell(html.Amount(*ledger.amountLeftOut))
                                   : Cell(html.Word(kUnknown)),
              balance(off, html.Amount(off))});
  }
  for (const auto& [rule, rows] : ledger.leftOutRules)
    html.Row({Cell(
        html.Word(kRuleLine).arg(html.Count(rows), Html::Text(RuleWords(rule, html.English()))),
        "colspan=\"6\"")});
  if (ledger.rowsNotFromSource > 0)
    html.Row({Cell(html.Word(kNotFromSource).arg(html.Count(ledger.rowsNotFromSource)),
                   "colspan=\"6\"")});
}

void AddRefused(Html& html, const std::vector<Refusal>& refused) {
  html.Heading(html.Word(kRefusedTitle).arg(html.Count(static_cast<long long>(refused.size()))));
  if (refused.empty()) return;
  html.GridTable();
  html.HeaderRow({html.Word(kRecord), html.Word(kDetails), html.Word(kWhy)});
  for (const Refusal& refusal : refused) {
    if (const std::optional<RecordInfo> record = DescribeRecord(refusal, html.English()))
      html.Row({Cell(Html::Text(record->kind)), Cell(html.Label(record->label)),
                Cell(Html::Text(record->why))});
    else
      html.Row({Cell(Html::Text(DescribeRefusal(refusal, html.English())), "colspan=\"3\"")});
  }
  html.Add("</table>");
}

QString ReportHtml(const LastRun& run, bool english, const std::string& message) {
  Html html(english);
  const RunReport& report = run.report;
  html.Add("<h2>" + html.Word(kTitle) + "</h2>");
  AddFiles(html, run);

  html.Heading(html.Word(kOutcome));
  html.Paragraph(QString::fromStdString(message).toHtmlEscaped().replace('\n', "<br>"));
  // Rows that the reading may have lost are told right after the outcome.
  html.Heading(html.Word(kWarnings));
  const std::vector<CString> warnings = RowCountWarnings(report.rowsRead, english);
  if (warnings.empty()) html.Paragraph(html.Word(kNone));
  for (const CString& warning : warnings) html.Paragraph(Html::Text(warning));

  if (!report.ledgers.empty()) {
    html.Heading(html.Word(kLedgers));
    html.GridTable();
    html.HeaderRow({html.Word(kRecords),
                    {},
                    html.Word(kRead),
                    html.Word(kWritten),
                    html.Word(kRefused),
                    html.Word(kLeftOut),
                    html.Word(kBalances)});
    for (const Ledger& ledger : report.ledgers) AddLedger(html, ledger);
    html.Add("</table>");
  }
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (run.outcome == Outcome::kSuccess || run.outcome == Outcome::kErrors)
    AddRefused(html, report.refused);
  return html.Document();
}

QByteArray RenderPdf(const QString& html, bool english) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setTitle(QString::fromUtf16(kTitle.Get(english)));
  writer.setCreator("KolvexConv");
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QTextDocument document;
  // DejaVu Sans has the Hebrew letters (Debian's fonts-dejavu-core).
  document.setDefaultFont(QFont("DejaVu Sans", 9));
  document.setHtml(html);
  // Unpaginated, the document is laid out on the page with margins and page numbers.
  document.print(&writer);
  return pdf;
}

// The platform that lays out text without a display: Qt's own on Linux; on Windows the
// system's, which always has one and whose fonts Qt's own has not there.
#ifdef _WIN32
constexpr char kPlatformWithoutDisplay[] = "windows";
#else
constexpr char kPlatformWithoutDisplay[] = "offscreen";
#endif

// A Qt application for as long as it lives, where none runs yet (the command line): Qt lays
// out text only inside one. It runs on the platform that needs no display, whatever the
// environment names (a display that cannot be reached would end the program), with Qt's own
// notes (no runtime folder set, say) kept off the terminal.
class ApplicationForWriting {
 public:
  ApplicationForWriting() {
    if (QCoreApplication::instance() != nullptr) return;
    std::copy(std::begin(kPlatformWithoutDisplay), std::end(kPlatformWithoutDisplay), m_platform);
    m_previousHandler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    m_application.emplace(m_argc, m_argv);
  }
  ~ApplicationForWriting() {
    if (!m_application) return;
    m_application.reset();
    qInstallMessageHandler(m_previousHandler);
  }
  ApplicationForWriting(const ApplicationForWriting&) = delete;
  ApplicationForWriting& operator=(const ApplicationForWriting&) = delete;

 private:
  char m_name[11] = "kolvexconv";
  char m_platformOption[10] = "-platform";
  char m_platform[sizeof kPlatformWithoutDisplay] = {};
  char* m_argv[4] = {m_name, m_platformOption, m_platform, nullptr};
  int m_argc = 3;
  QtMessageHandler m_previousHandler = nullptr;
  std::optional<QGuiApplication> m_application;
};

}  // namespace

std::optional<std::string> WriteReportPdf(const std::string& path, const LastRun& run, bool english,
                                          const std::string& message) {
  const ApplicationForWriting application;
  const QByteArray pdf = RenderPdf(ReportHtml(run, english, message), english);
  return WriteFileSafely(path,
                         [&pdf](std::ostream& out) { out.write(pdf.constData(), pdf.size()); });
}
