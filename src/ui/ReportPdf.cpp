/*
 * Lays out the report of one conversion run as an A4 PDF and writes it to a path. WriteReportPdf
 * makes sure a Qt application exists, has RenderPdf build the whole document in memory, and then
 * hands the bytes to WriteFileSafely. RenderPdf sets up the writer, lets Compose fill a Composer
 * section by section, and has the Composer paint. The Composer keeps one vertical position and a
 * list of items for each page, so sections have to be added in reading order and Paint comes last.
 * Text travels as HTML fragments: what comes from the run is escaped on the way in, and the start
 * side follows the language, left for English and right for Hebrew.
 */
#include "ui/ReportPdf.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/Messages.h"
#include "engine/Run.h"
#include "platform/Files.h"
#include "ui/QtText.h"

namespace {

// In the formats below, the arguments are passed in the same order whichever language is picked,
// so both texts of a pair need their placeholders in the same order and of the same kinds.
constexpr Message kTitle{u"Conversion report", u"דוח המרה"};
constexpr Message kSource{u"Old database", u"המסד הישן"};
constexpr Message kTarget{u"New file", u"הקובץ החדש"};
constexpr Message kBackup{u"Backup of the earlier file", u"גיבוי הקובץ הקודם"};
constexpr Message kWhen{u"Date and time", u"תאריך ושעה"};
constexpr Message kProgram{u"Program", u"התוכנה"};
constexpr MessageFormat<CString> kProgramName{u"KolvexConv, version %s",
                                              u"המרת מסד נתונים לקולווקס 2, גרסה %s"};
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
constexpr MessageFormat<CString> kOff{u"no, %s unaccounted", u"לא, %s לא נמצאו בחשבון"};
constexpr Message kUnknown{u"unknown", u"לא ידוע"};
constexpr Message kNotChecked{u"not known", u"לא ידוע"};
constexpr Message kNotAddedUp{u"not added up: an amount is not a number, or too large",
                              u"לא סוכמו: סכום שאינו מספר, או גדול מדי"};
constexpr MessageFormat<CString, CString> kRuleLine{u"%s left out: %s", u"%s הושארו בחוץ: %s"};
constexpr MessageFormat<CString, CString> kRuleLineUnread{
    u"%s left out: %s (their amounts are not read, so the amount left out is unknown)",
    u"%s הושארו בחוץ: %s (הסכומים שלהן אינם נקראים, ולכן הסכום שהושאר בחוץ אינו ידוע)"};
constexpr MessageFormat<CString, CString> kNotFromSource{
    u"and %s more in the new file, not made from the old one: %s",
    u"ועוד %s בקובץ החדש, שלא נוצרו מהמסד הישן: %s"};
constexpr MessageFormat<CString> kRefusedWithOther{
    u"%s of the refused are part of a refused record of another kind, listed below with it",
    u"%s מאלה שנדחו הם חלק מרשומה שנדחתה מסוג אחר, ומפורטים למטה איתה"};
constexpr Message kTotal{u"All together", u"הכל יחד"};
constexpr MessageFormat<CString> kAmountsOf{u"not added up: %s", u"לא סוכמו: %s"};
constexpr MessageFormat<CString, CString, CString> kRefusedCounted{
    u"The refused column counts %s rows: the %s records listed below and %s rows refused "
    u"inside them.",
    u"עמודת הנדחים סופרת %s רשומות: %s הרשומות המפורטות למטה ועוד %s רשומות שנדחו בתוכן."};
constexpr MessageFormat<CString> kRefusedTitle{u"Records the new database refused: %s",
                                               u"רשומות שהמסד החדש דחה: %s"};
constexpr Message kRecord{u"Record", u"רשומה"};
constexpr Message kDetails{u"What identifies it", u"פרטים מזהים"};
constexpr Message kWhy{u"Why", u"הסיבה"};
constexpr Message kAnyRecord{u"record", u"רשומה"};
constexpr MessageFormat<CString, std::int32_t> kSourceRow{u"%s, row %d of the old database",
                                                          u"%s, שורה %d במסד הישן"};
constexpr Message kNotFromOneRow{u"not made from one row of the old database",
                                 u"לא נוצרה משורה אחת של המסד הישן"};
constexpr MessageFormat<CString, CString> kRefusedAmount{u"refused %s, records: %s",
                                                         u"%s שנדחו, רשומות: %s"};
constexpr Message kRefusedTotal{u"refused amounts, all together", u"סכומים שנדחו, הכל יחד"};
constexpr Message kWarnings{u"Warnings", u"אזהרות"};
constexpr Message kCheckedBy{u"Checked by", u"נבדק על ידי"};
constexpr Message kSignature{u"Signature", u"חתימה"};
constexpr Message kDate{u"Date", u"תאריך"};
constexpr MessageFormat<std::int32_t, std::int32_t> kPageOf{u"page %d of %d", u"עמוד %d מתוך %d"};

// The page in device pixels of a writer at this many dots per inch.
constexpr int kDpi = 300;
// Millimetres to dots: Mm(10) is 10 * 300 / 25.4, about 118 dots. Pt does the same for points, so
// Pt(3) is 12.5 dots. Both follow kDpi, which RenderPdf also gives the writer as its resolution;
// the two have to agree or the margins and gaps change size.
constexpr qreal Mm(qreal mm) { return mm * kDpi / 25.4; }
constexpr qreal Pt(qreal pt) { return pt * kDpi / 72.0; }
// Left free on each side of a cell's text: Lay takes it off the text's width and height twice and
// moves the text in by it once.
constexpr qreal kPadding = Pt(3);
// The longest part of a label set in a cell; the JSON report keeps it whole.
constexpr qsizetype kLongestPart = 160;

// Text from the program or the file, its control characters (line ends among them) as
// spaces, escaped.
QString Escaped(const QString& text) {
  QString shown = text;
  // Only control characters are replaced. The isolates U+2066 to U+2069 are format characters,
  // another category, so they pass through and keep the direction of embedded text. Each
  // replacement is one unit for one, and the escaping comes last so that a "<" in the data is
  // shown and not read as a tag.
  for (QChar& c : shown)
    if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029)) c = u' ';
  return shown.toHtmlEscaped();
}
QString Escaped(const CString& text) { return Escaped(ToQString(text)); }
// The same cut at a length a cell holds.
QString Shortened(const CString& text) {
  QString shown = ToQString(text);
  if (shown.size() > kLongestPart) {
    shown.truncate(kLongestPart);
    // The cut counts UTF-16 units and may fall inside a surrogate pair. With a pair at units 159
    // and 160, counted from 0, the first half would be left alone at the end, so it is dropped and
    // 159 units remain.
    if (shown.back().isHighSurrogate()) shown.chop(1);
    // An isolate cut open is closed.
    const auto opened = std::count_if(shown.begin(), shown.end(), [](QChar c) {
      return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
    });
    const auto closed = shown.count(QChar(0x2069));
    // The ellipsis goes in before the closing marks, so it belongs to the isolate that was cut.
    // With two isolates opened and one closed in the part that is left, one U+2069 is added;
    // without it the open direction would reach into the parts joined after this one.
    shown += QChar(0x2026);
    for (auto i = closed; i < opened; ++i) shown += QChar(0x2069);
  }
  // Escaped after the cut, so that the cut cannot fall inside an entity such as &amp; and the
  // limit counts characters of the data, not of the markup.
  return Escaped(shown);
}

struct Cell {
  // Markup, set as it stands: whoever fills a cell escapes the data in it first.
  QString html;
  // Columns covered, counted from the cell's own; Lay stops it at the table's last column.
  int span = 1;
  bool number = false;  // set at the right in both languages, its figures lined up
};
struct Row {
  std::vector<Cell> cells;  // from the start side: the left in English, the right in Hebrew
};
// Rows kept together on one page; the lead cell, when given, spans them all in the first
// column.
struct Group {
  // With a lead, the cells of the group's rows start at the second column, so a row has one column
  // fewer to fill.
  std::optional<Cell> lead;
  std::vector<Row> rows;
};
struct Table {
  // The parts should add up to 1 for the table to fill the text's width, as in 0.26 + 0.74.
  std::vector<qreal> widths;  // of each column, as parts of the text's width
  std::optional<Row> header;  // repeated on each page the table spans
  std::vector<Group> groups;
  bool grid = true;
};

// The report laid out on pages first, then painted: the page count is known to each page's
// footer. Nothing is split across pages but a table between its groups.
class Composer {
 public:
  // Takes its measures from the writer, so the resolution and the page layout must be set before.
  // With side margins of 16 mm, A4 leaves 178 mm, about 2102 dots. The 10 mm kept at the top and
  // the bottom hold the running lines that PaintEdge draws. The first page is opened here because
  // Put, Place and PlacePending add to m_pages.back() without a check.
  Composer(QPdfWriter& writer, bool english) : m_writer(writer), m_english(english) {
    m_font = QFont("DejaVu Sans");
    m_font.setPointSizeF(8.5);
    m_width = writer.width();
    m_top = Mm(10);
    m_bottom = writer.height() - Mm(10);
    m_y = m_top;
    m_pages.emplace_back();
  }

  bool English() const { return m_english; }
  // Not escaped, since the fixed texts go straight into markup. The overload for formats escapes
  // its whole result, so its arguments must be plain text: tags passed to it would be printed as
  // letters.
  QString Word(const Message& message) const { return QString::fromUtf16(message.Get(m_english)); }
  template <typename... Args>
  QString Word(const MessageFormat<Args...>& message, const Args&... args) const {
    return Escaped(Format(message.Get(m_english), args...));
  }

  void Title(const QString& text) { Place({Block("<b>" + text + "</b>", m_width, 14)}); }
  // A heading is kept with what follows it.
  void Heading(const QString& text) {
    // The heading waits in m_pending until Place or Add puts something below it, and its height
    // counts in their test for a new page. Paint sees only what is on m_pages, so a heading needs
    // content after it to appear at all.
    m_pending.push_back(Block("<b>" + text + "</b>", m_width, 10.5));
  }
  void Paragraph(const QString& html) { Place({Block(html, m_width)}); }
  // Stops at m_bottom: a gap by itself does not open a page, and the next block then starts at the
  // top of a new one.
  void Space(qreal height) { m_y = std::min(m_y + height, m_bottom); }

  void Add(const Table& table) {
    std::optional<Laid> header;
    // The header is laid out once; Put copies its items, so the same Laid serves for each page it
    // is repeated on.
    if (table.header) header = Lay(table, Group{std::nullopt, {*table.header}}, true);
    bool first = true;
    for (const Group& group : table.groups) {
      Laid laid = Lay(table, group, false);
      const qreal pendingHeight = PendingHeight();
      const qreal headerHeight = header ? header->height : 0;
      // The group moves to a new page as a whole when it does not fit together with waiting
      // headings and a header. With m_bottom at 3100, m_y at 2900, a header of 60 and a group of
      // 150, the sum is 3110 and a page is opened. The test m_y > m_top keeps a group taller than
      // a page from leaving an empty page before it.
      if (m_y + pendingHeight + headerHeight + laid.height > m_bottom && m_y > m_top) NewPage();
      // m_y equals m_top exactly only while nothing is on the page yet, since NewPage assigns the
      // one to the other. That is how a continued table knows to repeat its header; the first
      // group gets it wherever on the page it starts.
      if (first || m_y == m_top) {
        PlacePending();
        if (header) Put(*header);
        first = false;
      }
      Put(laid);
    }
    Space(Pt(6));
  }

  // Paints every page with its running heading and its footer.
  void Paint(const QString& headingStart, const QString& headingEnd, const QString& footerStart) {
    // Beginning to paint opens the writer's first page, so newPage is called only from the second
    // on; calling it for page 0 would leave a blank sheet in front.
    QPainter painter(&m_writer);
    const auto pages = static_cast<std::int32_t>(m_pages.size());
    for (std::int32_t page = 0; page < pages; ++page) {
      if (page > 0) m_writer.newPage();
      PaintEdge(painter, headingStart, headingEnd, 0, true);
      // The footer starts 2 mm under the body, within the 10 mm kept free below m_bottom. Pages
      // count from 0 here and from 1 for the reader.
      PaintEdge(painter, footerStart, Word(kPageOf, page + 1, pages), m_bottom + Mm(2), false);
      for (const Item& item : m_pages[static_cast<std::size_t>(page)]) {
        // Background, then border, then text, and items in the order they were added: Lay puts a
        // cell's box before its text, so the fill does not cover the words.
        if (item.fill) painter.fillRect(item.box, QColor(0xe8, 0xe8, 0xe8));
        if (item.frame) {
          painter.setPen(QPen(QColor(0x80, 0x80, 0x80), Pt(0.5)));
          painter.drawRect(item.box);
        }
        if (item.text) {
          // drawContents paints at the origin, so the painter is moved to the text's place and put
          // back, or the shifts would add up from item to item.
          painter.save();
          painter.translate(item.at);
          item.text->drawContents(&painter);
          painter.restore();
        }
      }
    }
  }

 private:
  // Either a text at a point or the box of a cell, not both: Lay makes two items for each cell.
  // Text is shared, because a repeated header appears on several pages with the same documents.
  struct Item {
    std::shared_ptr<QTextDocument> text;
    QPointF at;
    QRectF box;  // a cell's border or background
    bool frame = false;
    bool fill = false;
  };
  struct Laid {
    std::vector<Item> items;  // at y measured from the group's top
    qreal height = 0;
  };

  // Makes a text already wrapped to the width, so its size().height() can be used at once to
  // decide where it goes. An empty alignment means the start side of the language.
  std::shared_ptr<QTextDocument> Block(const QString& html, qreal width, qreal points = 8.5,
                                       Qt::Alignment alignment = {}) const {
    auto document = std::make_shared<QTextDocument>();
    // Measures the fonts at the writer's resolution. Without it the layout would use another
    // device's dots, and the heights would not fit the page's measures.
    document->documentLayout()->setPaintDevice(&m_writer);
    QFont font = m_font;
    font.setPointSizeF(points);
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    QTextOption option;
    // Breaks between words where possible and inside one where not, so a long path without spaces
    // stays within its column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(m_english ? Qt::LeftToRight : Qt::RightToLeft);
    document->setDefaultTextOption(option);
    // setHtml replaces the content and creates the paragraphs, so the block format can be merged
    // into them only afterwards.
    document->setHtml(html);
    QTextBlockFormat format;
    format.setLayoutDirection(m_english ? Qt::LeftToRight : Qt::RightToLeft);
    // In a right-to-left paragraph Qt swaps left and right unless AlignAbsolute is given. With it,
    // AlignRight means the right edge of the page in Hebrew too, which the number cells need.
    format.setAlignment(Qt::AlignAbsolute | (alignment   ? alignment
                                             : m_english ? Qt::AlignLeft
                                                         : Qt::AlignRight));
    format.setBottomMargin(0);
    format.setTopMargin(0);
    QTextCursor cursor(document.get());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    document->setTextWidth(width);
    return document;
  }

  // A group's cells in their columns, the first column on the start side.
  Laid Lay(const Table& table, const Group& group, bool header) const {
    const std::size_t columns = table.widths.size();
    std::vector<qreal> starts(columns + 1, 0);
    // starts holds each column's distance from the start side. For widths 0.26 and 0.74 on a text
    // 1000 wide it is 0, 260, 1000. In English the first column's box begins at x = 0; in Hebrew
    // at 1000 - 260 = 740, so the columns run from the right without the tables having to be
    // reversed.
    for (std::size_t c = 0; c < columns; ++c) starts[c + 1] = starts[c] + table.widths[c] * m_width;
    const auto box = [&](std::size_t from, std::size_t to, qreal top, qreal height) {
      const qreal left = m_english ? starts[from] : m_width - starts[to];
      return QRectF(left, top, starts[to] - starts[from], height);
    };
    const auto text = [&](const Cell& cell, qreal width) {
      return Block(header ? "<b>" + cell.html + "</b>" : cell.html, width - 2 * kPadding, 8.5,
                   cell.number ? Qt::AlignRight : Qt::Alignment{});
    };
    Laid laid;
    const std::size_t first = group.lead ? 1 : 0;
    std::shared_ptr<QTextDocument> lead;
    if (group.lead) lead = text(*group.lead, starts[1]);
    // A cell's text with its columns, from included and to excluded. The boxes have to wait for a
    // second pass, because a row's height is known only once its tallest cell is laid out.
    struct Placed {
      std::shared_ptr<QTextDocument> text;
      std::size_t from, to;
    };
    std::vector<std::vector<Placed>> rows;
    std::vector<qreal> heights;
    for (const Row& row : group.rows) {
      std::vector<Placed>& placed = rows.emplace_back();
      qreal height = 0;
      std::size_t column = first;
      for (const Cell& cell : row.cells) {
        // A span that runs past the table ends at the last column, which keeps the index into
        // starts within range.
        const std::size_t to = std::min(columns, column + static_cast<std::size_t>(cell.span));
        placed.push_back({text(cell, starts[to] - starts[column]), column, to});
        height = std::max(height, placed.back().text->size().height() + 2 * kPadding);
        column = to;
      }
      heights.push_back(height);
    }
    if (lead && !heights.empty()) {
      const qreal needed = lead->size().height() + 2 * kPadding;
      const qreal total = std::accumulate(heights.begin(), heights.end(), qreal{0});
      // A lead taller than its rows stretches the last one. If the lead needs 90 and the rows are
      // 30 and 30, the second becomes 60, so the lead's box and the rows end on the same line.
      if (needed > total) heights.back() += needed - total;
    }
    qreal y = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (const Placed& placed : rows[r]) {
        // Every cell of a row takes the row's height and not its own text's, so the borders meet.
        const QRectF cell = box(placed.from, placed.to, y, heights[r]);
        laid.items.push_back({{}, {}, cell, table.grid, header});
        laid.items.push_back(
            {placed.text, {cell.left() + kPadding, cell.top() + kPadding}, {}, false, false});
      }
      y += heights[r];
    }
    if (lead) {
      // Added after the rows because its box spans their whole height, which is y by now.
      const QRectF cell = box(0, 1, 0, y);
      laid.items.push_back({{}, {}, cell, table.grid, header});
      laid.items.push_back(
          {lead, {cell.left() + kPadding, cell.top() + kPadding}, {}, false, false});
    }
    laid.height = y;
    return laid;
  }

  qreal PendingHeight() const {
    qreal height = 0;
    // The gap of 4 points must be the same here, in PlacePending and in Place; otherwise the
    // height tested would differ from the height used.
    for (const auto& block : m_pending) height += block->size().height() + Pt(4);
    return height;
  }
  void PlacePending() {
    for (const auto& block : m_pending) {
      m_pages.back().push_back({block, {0, m_y}});
      m_y += block->size().height() + Pt(4);
    }
    m_pending.clear();
  }
  // Blocks kept together on one page, after the headings that wait for them.
  void Place(const std::vector<std::shared_ptr<QTextDocument>>& blocks) {
    qreal height = PendingHeight();
    for (const auto& block : blocks) height += block->size().height() + Pt(4);
    // Tested before the headings are placed, so they move to the new page together with the
    // blocks. At the top of a page no further one is opened, however tall the blocks are.
    if (m_y + height > m_bottom && m_y > m_top) NewPage();
    PlacePending();
    for (const auto& block : blocks) {
      m_pages.back().push_back({block, {0, m_y}});
      m_y += block->size().height() + Pt(4);
    }
  }
  void Put(const Laid& laid) {
    // Works on a copy: the items of a Laid stay measured from the group's top, so a header can be
    // put again on a later page.
    for (Item item : laid.items) {
      item.at.ry() += m_y;
      item.box.translate(0, m_y);
      m_pages.back().push_back(std::move(item));
    }
    m_y += laid.height;
  }
  void NewPage() {
    m_pages.emplace_back();
    m_y = m_top;
  }

  // A running line at the top (heading) or the bottom of the page: start and end texts, and
  // a rule between it and the body.
  void PaintEdge(QPainter& painter, const QString& start, const QString& end, qreal top,
                 bool heading) {
    // The end text gets a third of the width, and the start text the rest after the end text's
    // real width and a gap of 12 points. The end text is aligned to the outer edge, right in
    // English and left in Hebrew, and the positions below mirror in the same way.
    const auto endText = Block(end, m_width / 3, 7.5, m_english ? Qt::AlignRight : Qt::AlignLeft);
    const auto startText = Block(start, m_width - endText->idealWidth() - Pt(12), 7.5);
    const qreal height = std::max(startText->size().height(), endText->size().height());
    for (const auto& [text, x] :
         {std::pair{startText, m_english ? 0.0 : m_width - startText->textWidth()},
          std::pair{endText, m_english ? m_width - endText->textWidth() : 0.0}}) {
      painter.save();
      painter.translate(x, top);
      text->drawContents(&painter);
      painter.restore();
    }
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), Pt(0.5)));
    // The rule lies under the heading line but above the footer line, on the side of the body in
    // both cases.
    const qreal rule = heading ? top + height + Pt(2) : top - Pt(2);
    painter.drawLine(QPointF(0, rule), QPointF(m_width, rule));
  }

  // Must outlive the Composer: the laid-out texts keep it as their paint device.
  QPdfWriter& m_writer;
  bool m_english;
  QFont m_font;
  qreal m_width = 0;
  qreal m_top = 0;
  qreal m_bottom = 0;
  // Where the next item goes on the last page, in dots from the top of the printable area.
  qreal m_y = 0;
  std::vector<std::shared_ptr<QTextDocument>> m_pending;
  std::vector<std::vector<Item>> m_pages;
};

// A path, a table name or a figure reads left to right inside a Hebrew sentence too (a
// figure keeps its sign on its left).
QString LeftToRight(const CString& text, bool english) {
  // Isolated first and escaped after; the result is markup, ready for a cell or a paragraph.
  return Escaped(Isolate(text, Embedded::kLeftToRight, english));
}
QString Money(long long agorot, bool english) {
  return LeftToRight(FormatMoney(agorot, english), english);
}
QString Count(long long count, bool english) { return LeftToRight(FormatCount(count), english); }

void AddFiles(Composer& page, const LastRun& run, const QString& when) {
  const bool english = page.English();
  Table table{{0.26, 0.74}, std::nullopt, {}, false};
  const auto row = [&](const Message& label, const QString& value) {
    // Each row is a group of its own, so the table may break between any two rows.
    table.groups.push_back({std::nullopt, {Row{{{"<b>" + page.Word(label) + "</b>"}, {value}}}}});
  };
  const QString none = page.Word(kNone);
  row(kSource, LeftToRight(run.sourcePath, english));
  // An empty target path shows as "none"; a backup shows so when the optional holds nothing.
  row(kTarget, run.targetPath.empty() ? none : LeftToRight(run.targetPath, english));
  row(kBackup, run.backupPath ? LeftToRight(*run.backupPath, english) : none);
  row(kWhen, LeftToRight(FromQString(when), english));
  row(kProgram,
      Escaped(Format(kProgramName.Get(english),
                     Isolate(FromUtf8(KOLVEX_VERSION), Embedded::kLeftToRight, english))));
  page.Add(table);
}

// The balance of a line: yes, or by how much it is off.
QString Balance(const Composer& page, long long off, const QString& offText) {
  return off == 0 ? page.Word(kYes) : page.Word(kOff, FromQString(offText));
}

// A ledger's lines: its records, its amounts for a money table, each rule that left rows out,
// the rows refused with another record, and the rows of the new file that no source row made.
Group LedgerGroup(const Composer& page, const Ledger& ledger) {
  const bool english = page.English();
  Group group{Cell{"<b>" + Escaped(ledger.kind) + "</b><br><small>" +
                   LeftToRight(ledger.sourceTable, english) + "</small>"},
              {}};
  // What the four counts leave unexplained: 100 read, 90 written, 6 refused and 3 left out give 1.
  // More written than read makes it negative, which Balance also reports as off.
  const long long rowsOff =
      ledger.rowsRead - ledger.rowsWritten - ledger.rowsRefused - ledger.rowsLeftOut;
  const auto count = [english](long long n) { return Cell{Count(n, english), 1, true}; };
  // Six cells, which with the lead fill the seven columns of the table in Compose. The rows below
  // keep to the same sum: 1 + 5 for amounts not added up, 6 for the lines of text.
  group.rows.push_back({{{page.Word(kCount)},
                         count(ledger.rowsRead),
                         count(ledger.rowsWritten),
                         count(ledger.rowsRefused),
                         count(ledger.rowsLeftOut),
                         {Balance(page, rowsOff, Count(rowsOff, english))}}});
  if (ledger.money && !ledger.amountsCountable) {
    group.rows.push_back({{{page.Word(kAmounts)}, {page.Word(kNotAddedUp), 5}}});
  } else if (ledger.money) {
    // An unknown left-out amount counts as 0 here and is shown as "unknown" in its column. A
    // difference other than 0 is reported in any case, but 0 is shown as "yes" only if
    // AmountsChecked() holds; otherwise the last cell says "not known".
    const long long off = ledger.amountRead - ledger.amountWritten - ledger.amountRefused -
                          ledger.amountLeftOut.value_or(0);
    const auto money = [english](long long agorot) {
      return Cell{Money(agorot, english), 1, true};
    };
    group.rows.push_back(
        {{{page.Word(kAmounts)},
          money(ledger.amountRead),
          money(ledger.amountWritten),
          money(ledger.amountRefused),
          ledger.amountLeftOut ? money(*ledger.amountLeftOut) : Cell{page.Word(kUnknown)},
          {off != 0 || ledger.AmountsChecked() ? Balance(page, off, Money(off, english))
                                               : page.Word(kNotChecked)}}});
  }
  for (const auto& [rule, rows] : ledger.leftOutRules)
    group.rows.push_back(
        {{{page.Word(ledger.money && !ledger.amountLeftOut ? kRuleLineUnread : kRuleLine,
                     FormatCount(rows), RuleWords(rule, english)),
           6}}});
  if (ledger.rowsRefusedWithOther > 0)
    group.rows.push_back(
        {{{page.Word(kRefusedWithOther, FormatCount(ledger.rowsRefusedWithOther)), 6}}});
  if (ledger.rowsNotFromSource > 0)
    group.rows.push_back({{{page.Word(kNotFromSource, FormatCount(ledger.rowsNotFromSource),
                                      ledger.notFromSourceWhy),
                            6}}});
  return group;
}

// The ledgers added up, the amounts of the money tables among them.
Group TotalGroup(const Composer& page, const std::vector<Ledger>& ledgers) {
  Ledger total;
  total.money = true;
  // Starts as a known 0, because an empty value stands for unknown in the loop below.
  total.amountLeftOut = 0;
  CString uncountable;
  for (const Ledger& ledger : ledgers) {
    total.rowsRead += ledger.rowsRead;
    total.rowsWritten += ledger.rowsWritten;
    total.rowsRefused += ledger.rowsRefused;
    total.rowsLeftOut += ledger.rowsLeftOut;
    if (!ledger.money) continue;
    if (!ledger.amountsCountable) {
      total.amountsCountable = false;
      // Collects the kinds whose amounts could not be added, for the text that replaces the total.
      // Their row counts are already in the sums above.
      uncountable += (uncountable.empty() ? u"" : u", ") + ledger.kind;
      continue;
    }
    total.amountRead += ledger.amountRead;
    total.amountWritten += ledger.amountWritten;
    total.amountRefused += ledger.amountRefused;
    // One unknown part makes the total unknown, and it stays so: with 500, unknown and 300, the
    // second empties the total and the third finds it empty and leaves it that way.
    if (ledger.amountLeftOut && total.amountLeftOut)
      *total.amountLeftOut += *ledger.amountLeftOut;
    else
      total.amountLeftOut.reset();
  }
  // The total goes through the same lines and checks as a single ledger. Only the lead is
  // replaced, as the total has no kind or source table to name.
  Group group = LedgerGroup(page, total);
  group.lead = Cell{"<b>" + page.Word(kTotal) + "</b>"};
  // total was given none of the fields that add lines after the amounts, so the last row is the
  // amounts row, and its last cell is the one spanning five columns. A new line added to
  // LedgerGroup for totals would break this.
  if (!total.amountsCountable)
    group.rows.back().cells.back() = Cell{page.Word(kAmountsOf, uncountable), 5};
  return group;
}

// The cells of a refused record: what it is, what identifies it (its parts each in its own
// direction) and why it was refused.
Row RefusedRow(const Composer& page, const Refusal& refusal) {
  const bool english = page.English();
  if (const std::optional<RecordInfo> record = DescribeRecord(refusal, english)) {
    QStringList parts;
    // Each part is cut by itself, so a long one does not push out those that follow it.
    for (const CString& part : record->parts) parts.push_back(Shortened(part));
    return {{{Escaped(record->kind)}, {parts.join(", ")}, {Shortened(record->why)}}};
  }
  // Used when DescribeRecord returns nothing: the row's table and number in the old database stand
  // in for the details, if the refusal has a source.
  const QString from =
      refusal.source
          ? Escaped(Format(kSourceRow.Get(english),
                           Isolate(refusal.source->table, Embedded::kLeftToRight, english),
                           static_cast<std::int32_t>(refusal.source->row)))
          : page.Word(kNotFromOneRow);
  return {{{page.Word(kAnyRecord)}, {from}, {Escaped(RefusalWhy(refusal, english))}}};
}

void AddRefused(Composer& page, const std::vector<Refusal>& refused,
                const std::vector<Ledger>& ledgers) {
  const bool english = page.English();
  page.Heading(page.Word(kRefusedTitle, FormatCount(static_cast<long long>(refused.size()))));
  if (refused.empty()) {
    page.Paragraph(page.Word(kNone));
    return;
  }
  Table table{{0.12, 0.52, 0.36},
              Row{{{page.Word(kRecord)}, {page.Word(kDetails)}, {page.Word(kWhy)}}},
              {},
              true};
  for (const Refusal& refusal : refused)
    table.groups.push_back({std::nullopt, {RefusedRow(page, refusal)}});
  // The amounts refused, by money table and all together: the ledgers' own figures.
  Group totals;
  long long all = 0;
  bool countable = true;
  for (const Ledger& ledger : ledgers) {
    // A money table with nothing refused gets no line, and if no table has one, the total line is
    // left out as well.
    if (!ledger.money || ledger.rowsRefused == 0) continue;
    countable = countable && ledger.amountsCountable;
    // Also adds the figure of a table whose amounts are not countable, but then countable is false
    // and the sum is not shown.
    all += ledger.amountRefused;
    totals.rows.push_back(
        {{{page.Word(kRefusedAmount, ledger.kind, FormatCount(ledger.rowsRefused)), 2},
          {ledger.amountsCountable ? Money(ledger.amountRefused, english) : page.Word(kUnknown), 1,
           ledger.amountsCountable}}});
  }
  if (!totals.rows.empty()) {
    totals.rows.push_back(
        {{{"<b>" + page.Word(kRefusedTotal) + "</b>", 2},
          {countable ? "<b>" + Money(all, english) + "</b>" : page.Word(kUnknown), 1, countable}}});
    // The amounts and their total form one group, so they are not separated by a page break.
    table.groups.push_back(std::move(totals));
  }
  page.Add(table);
}

void AddSignature(Composer& page) {
  const QString line = "_______________";
  page.Space(Pt(18));
  // One paragraph, so the three fields stay on the same page. The non-breaking spaces keep the
  // gaps, which HTML would otherwise merge into one space.
  page.Paragraph(page.Word(kCheckedBy) + ": " + line + line + "&nbsp;&nbsp;&nbsp;" +
                 page.Word(kSignature) + ": " + line + "&nbsp;&nbsp;&nbsp;" + page.Word(kDate) +
                 ": " + line);
}

void Compose(Composer& page, const LastRun& run, const std::string& message, const QString& when) {
  const bool english = page.English();
  const RunReport& report = run.report;
  page.Title(page.Word(kTitle));
  AddFiles(page, run, when);

  page.Heading(page.Word(kOutcome));
  // A line a paragraph, so that a long message goes on to the next page.
  for (const QString& line : QString::fromStdString(message).split('\n'))
    page.Paragraph(Escaped(line));
  // Rows that the reading may have lost are told right after the outcome.
  page.Heading(page.Word(kWarnings));
  // The heading above is placed by either branch: "none" when the list is empty, the first warning
  // when it is not.
  const std::vector<CString> warnings = RowCountWarnings(report.rowsRead, english);
  if (warnings.empty()) page.Paragraph(page.Word(kNone));
  for (const CString& warning : warnings) page.Paragraph(Escaped(warning));

  if (!report.ledgers.empty()) {
    page.Heading(page.Word(kLedgers));
    // Seven columns whose parts add up to 1: the lead with the kind, the label of the line, four
    // figures and the balance. The empty header cell stands over the labels.
    Table table{{0.17, 0.09, 0.155, 0.155, 0.155, 0.155, 0.12},
                Row{{{page.Word(kRecords)},
                     {},
                     {page.Word(kRead), 1, true},
                     {page.Word(kWritten), 1, true},
                     {page.Word(kRefused), 1, true},
                     {page.Word(kLeftOut), 1, true},
                     {page.Word(kBalances)}}},
                {},
                true};
    // These explain why the refused column can exceed the list of refused records. With 12 rows
    // refused, 3 of them with another record, the paragraph after the table says 12, 9 listed and
    // 3 inside them.
    long long refusedWithOther = 0, refusedRows = 0;
    for (const Ledger& ledger : report.ledgers) {
      table.groups.push_back(LedgerGroup(page, ledger));
      refusedWithOther += ledger.rowsRefusedWithOther;
      refusedRows += ledger.rowsRefused;
    }
    table.groups.push_back(TotalGroup(page, report.ledgers));
    page.Add(table);
    if (refusedWithOther > 0)
      page.Paragraph(page.Word(kRefusedCounted, FormatCount(refusedRows),
                               FormatCount(refusedRows - refusedWithOther),
                               FormatCount(refusedWithOther)));
  }
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (IsConversion(run.outcome)) AddRefused(page, report.refused, report.ledgers);
  AddSignature(page);
}

QByteArray RenderPdf(const LastRun& run, bool english, const std::string& message) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setTitle(QString::fromUtf16(kTitle.Get(english)));
  writer.setCreator("KolvexConv");
  // Resolution and layout come before the Composer is made, since it reads the page's size once in
  // its constructor.
  writer.setResolution(kDpi);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(16, 12, 16, 12), QPageLayout::Millimeter));
  // The date spelled as the records' dates are.
  const QDateTime now = QDateTime::currentDateTime();
  // The clock is read once, so the table of files and the heading of each page show the same time.
  const QString when =
      ToQString(FormatDate(now.date().year(), now.date().month(), now.date().day()) +
                Format(u" %0.2d:%0.2d", now.time().hour(), now.time().minute()));
  Composer page(writer, english);
  Compose(page, run, message, when);
  // The running heading: the report, its source file (its middle left out when long) and
  // the run's date.
  const QFontMetricsF metrics(QFont("DejaVu Sans", 7), &writer);
  // Measured on the writer, so that the limit of 0.6 of the width is in the same dots. The path is
  // shortened before it is isolated, which keeps the isolate's marks out of the cut.
  const QString source =
      metrics.elidedText(ToQString(run.sourcePath), Qt::ElideMiddle, writer.width() * 0.6);
  page.Paint(page.Word(kTitle) + " \u2014 " + LeftToRight(FromQString(source), english),
             LeftToRight(FromQString(when), english),
             Escaped(Format(kProgramName.Get(english),
                            Isolate(FromUtf8(KOLVEX_VERSION), Embedded::kLeftToRight, english))));
  // The painter inside Paint has ended by now, and that is what writes the closing part of the PDF
  // into the buffer.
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
    // In a program that already runs a Qt application nothing is created, m_application stays
    // empty, and the destructor leaves the message handler alone.
    if (QCoreApplication::instance() != nullptr) return;
    // std::end of the array lies after its terminating zero, so the copy is a complete C string.
    std::copy(std::begin(kPlatformWithoutDisplay), std::end(kPlatformWithoutDisplay), m_platform);
    // Installed before the application is created, so that notes made while it starts are dropped
    // too.
    m_previousHandler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    m_application.emplace(m_argc, m_argv);
  }
  ~ApplicationForWriting() {
    if (!m_application) return;
    // The application goes first and the earlier handler returns after it, so notes made while it
    // shuts down are also kept off the terminal.
    m_application.reset();
    qInstallMessageHandler(m_previousHandler);
  }
  // m_argv points into this very object, so a copy would hold pointers to another one's arrays.
  ApplicationForWriting(const ApplicationForWriting&) = delete;
  ApplicationForWriting& operator=(const ApplicationForWriting&) = delete;

 private:
  char m_name[11] = "kolvexconv";
  char m_platformOption[10] = "-platform";
  char m_platform[sizeof kPlatformWithoutDisplay] = {};
  // Given as arguments because Qt lets -platform win over the environment's choice. Qt keeps
  // references to argc and argv and may take out the options it knows, so they are writable
  // members and not temporaries.
  char* m_argv[4] = {m_name, m_platformOption, m_platform, nullptr};
  int m_argc = 3;
  QtMessageHandler m_previousHandler = nullptr;
  // Declared last, so it is destroyed before the argument arrays it refers to.
  std::optional<QGuiApplication> m_application;
};

}  // namespace

std::optional<std::string> WriteReportPdf(const std::string& path, const LastRun& run, bool english,
                                          const std::string& message) {
  // Has to exist before RenderPdf lays out any text and lives until the file is written.
  const ApplicationForWriting application;
  const QByteArray pdf = RenderPdf(run, english, message);
  // Called only once the PDF is complete in memory, so the file's writing does not depend on the
  // layout. Its result is passed on to the caller unchanged.
  return WriteFileSafely(path,
                         [&pdf](std::ostream& out) { out.write(pdf.constData(), pdf.size()); });
}
