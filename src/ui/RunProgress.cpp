#include "ui/RunProgress.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "ui/QtText.h"

namespace {

// The event loop runs at most this often during a run: often enough to repaint, rarely enough
// not to slow the reading.
constexpr int kUpdateEveryMs = 50;

QString Number(long long n) { return QLocale(QLocale::English).toString(qlonglong(n)); }

}  // namespace

QString RunProgress::Text(bool english, const CString& table, long long rowsRead,
                          std::optional<long long> catalogRows) {
  const QString name = ToQString(table);
  if (catalogRows) {
    // The right-to-left mark keeps the count after the table's name in a Hebrew line.
    return (english ? QStringLiteral("Reading %1: %2 of %3 rows")
                    : QStringLiteral("קורא את הטבלה %1:\u200F %2 מתוך %3 רשומות"))
        .arg(name, Number(rowsRead), Number(*catalogRows));
  }
  return (english ? QStringLiteral("Reading %1: %2 rows") : QStringLiteral("קורא את הטבלה %1:\u200F %2 רשומות"))
      .arg(name, Number(rowsRead));
}

void RunProgress::OnRow(const CString& table, long long rowsRead,
                        std::optional<long long> catalogRows) {
  const bool newTable = !m_dialog || table != m_table;
  if (!newTable && m_sinceUpdate.elapsed() < kUpdateEveryMs) return;
  if (!m_dialog) {
    m_dialog = new QProgressDialog(m_owner);
    m_dialog->setWindowTitle(QCoreApplication::applicationName());
    m_dialog->setLayoutDirection(m_english ? Qt::LeftToRight : Qt::RightToLeft);
    // Modal, so that nothing else can be started, and without a cancel button: a run cannot
    // be stopped.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // The bar is set directly: given a value, the dialog would guess the run's length from the
    // current table alone and show itself early.
    m_bar = new QProgressBar;
    m_dialog->setBar(m_bar);
    m_dialog->setMinimumDuration(kShowAfterMs);
    m_dialog->setValue(0);  // the time to kShowAfterMs counts from here
  }
  // Without a count (or with one of 0, while rows come) the bar only shows that work goes on.
  const long long total = std::min<long long>(catalogRows.value_or(0), INT_MAX);
  if (newTable) {
    m_table = table;
    m_bar->setRange(0, static_cast<int>(total));
  }
  m_dialog->setLabelText(Text(m_english, table, rowsRead, catalogRows));
  if (total > 0) m_bar->setValue(static_cast<int>(std::min(rowsRead, total)));
  m_sinceUpdate.start();
  QCoreApplication::processEvents();
}

void RunProgress::Close() {
  delete m_dialog.data();
  m_bar = nullptr;
  m_table.clear();
}

int ProgressClosingMessages::Show(const CString& text, unsigned flags) {
  m_progress.Close();
  return m_installed.Show(text, flags);
}

int ProgressClosingMessages::ShowWithDetails(const CString& text, unsigned flags,
                                             const CString& details) {
  m_progress.Close();
  return m_installed.ShowWithDetails(text, flags, details);
}
