#include "ui/RunProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Messages.h"
#include "engine/Parts.h"
#include "ui/QtMessageService.h"
#include "ui/QtText.h"

namespace {

// The event loop runs at most this often during a run: often enough to repaint, rarely enough
// not to slow the reading.
constexpr int kUpdateEveryMs = 50;

// The counts the window's width is measured with: larger than any table of a congregation.
constexpr long long kWidestCount = 9'999'999;

// The bar's steps: fine enough to move smoothly, whatever the run's count.
constexpr int kBarSteps = 1000;

constexpr Message kMsgCannotStop{
    u"A conversion cannot be stopped half way; this window closes when it is done.",
    u"לא ניתן לעצור את ההמרה באמצע; החלון ייסגר כשהיא תסתיים."};
constexpr MessageFormat<std::int32_t> kMsgPercent{u"%d%%", u"%d%%"};

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner, bool english)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_english(english),
      m_part(new QLabel),
      m_bar(new QProgressBar),
      m_percent(new QLabel) {
  setWindowTitle(ProgramName(english));
  setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
  // Modal, so that nothing else can be started.
  setWindowModality(Qt::ApplicationModal);
  m_part->setObjectName(QStringLiteral("part"));
  m_part->setTextFormat(Qt::PlainText);
  m_bar->setTextVisible(false);
  m_percent->setObjectName(QStringLiteral("percent"));
  m_percent->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  m_percent->setFixedWidth(m_percent->fontMetrics().horizontalAdvance(
      ToQString(Format(kMsgPercent.Get(english), std::int32_t{100}))));
  auto* note = new QLabel(ToQString(kMsgCannotStop.Get(english)));
  note->setObjectName(QStringLiteral("note"));
  note->setWordWrap(true);
  QFont small = note->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  note->setFont(small);

  auto* barRow = new QHBoxLayout;
  barRow->addWidget(m_bar, 1);
  barRow->addWidget(m_percent);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_part);
  layout->addLayout(barRow);
  layout->addWidget(note);

  // As wide as the longest line it can show, so it does not change as the run goes on.
  int widest = 0;
  for (const char16_t* table : PartTables())
    widest = std::max(widest, m_part->fontMetrics().horizontalAdvance(
                                  RunProgress::Text(english, table, kWidestCount, kWidestCount)));
  const QMargins margins = layout->contentsMargins();
  const int width = widest + margins.left() + margins.right();
  setFixedSize(width, heightForWidth(width));
}

void ProgressWindow::SetProgress(const SourceProgress& at) {
  m_part->setText(RunProgress::Text(m_english, at.table, at.rowsRead, at.catalogRows));
  // A run whose catalog holds no count gives no percentage: the bar only shows that work goes
  // on.
  const long long total = at.runCatalogRows;
  if (total <= 0) {
    m_bar->setRange(0, 0);
    m_percent->clear();
    return;
  }
  const long long done = std::clamp(at.runRowsRead, 0LL, total);
  m_bar->setRange(0, kBarSteps);
  m_bar->setValue(static_cast<int>(done * kBarSteps / total));
  m_percent->setText(
      ToQString(Format(kMsgPercent.Get(m_english), static_cast<std::int32_t>(done * 100 / total))));
}

QString ProgressWindow::PartText() const { return m_part->text(); }

QString ProgressWindow::PercentText() const { return m_percent->text(); }

void ProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

QString RunProgress::PartName(bool english, const CString& table) {
  return ToQString(::PartName(table, english));
}

QString RunProgress::Text(bool english, const CString& table, long long rowsRead,
                          std::optional<long long> catalogRows) {
  return ToQString(PartProgress(table, rowsRead, catalogRows, english));
}

void RunProgress::OnRow(const SourceProgress& at) {
  // Without a window this is true, so the next line never asks m_sinceUpdate for its time before
  // it was started. A change of table is shown at once, even within the 50 ms.
  const bool newTable = !m_window || at.table != m_table;
  if (!newTable && m_sinceUpdate.elapsed() < kUpdateEveryMs) return;
  if (!m_window) {
    m_window = new ProgressWindow(m_owner, m_english);
    // The second before showing counts from the first row, not from the making of this object. The
    // window stays hidden until then.
    m_sinceStart.start();
  }
  m_table = at.table;
  m_window->SetProgress(at);
  if (!m_window->isVisible() && m_sinceStart.elapsed() >= kShowAfterMs) m_window->show();
  // Restarted before the events are processed, so the time spent on repainting counts towards the
  // next 50 ms.
  m_sinceUpdate.start();
  QCoreApplication::processEvents();
}

void RunProgress::Close() {
  // The QPointer becomes null when the window is destroyed, here or by its owner, so closing twice
  // does no harm and the next row finds no window.
  delete m_window.data();
  m_table.clear();
}

int ProgressClosingMessages::Show(const ShownMessage& message) {
  m_progress.Close();
  return m_shown.Show(message);
}
