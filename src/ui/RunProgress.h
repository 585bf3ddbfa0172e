#pragma once
// The progress of a run in the dialog. The run stays on the UI thread; its row callback
// updates a progress window and lets the event loop run at a bounded rate, so the window keeps
// repainting. Once the run has taken about a second, the progress window shows the part being
// converted in the user's words with its rows so far of the count the old database's catalog
// holds, and one bar for the whole run.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <optional>

#include "platform/MessageBox.h"
#include "run/RunContext.h"
#include "text/Text.h"

class QLabel;
class QProgressBar;

// The window of a running conversion: the part and its counts, a bar of the whole run with its
// percentage beside it (never on the bar, where a style may paint it over the bar's own colour),
// and a line saying that the run cannot be stopped. It is as wide as its longest text in the
// interface language, whatever it shows, and stays until the run closes it: Escape and the close
// box do nothing.
class ProgressWindow : public QDialog {
  Q_OBJECT

 public:
  ProgressWindow(QWidget* owner, bool english);

  void SetProgress(const SourceProgress& at);

  QString PartText() const;
  QString PercentText() const;  // empty while the count is unknown
  QProgressBar* Bar() const { return m_bar; }

 protected:
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

 private:
  bool m_english;
  QLabel* m_part;
  QProgressBar* m_bar;
  QLabel* m_percent;
};

class RunProgress {
 public:
  static constexpr int kShowAfterMs = 1000;  // a shorter run shows no progress window

  RunProgress(QWidget* owner, bool english) : m_owner(owner), m_english(english) {}
  ~RunProgress() { Close(); }
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // The row callback of the run (RowProgress).
  void OnRow(const SourceProgress& at);
  // Closes the progress window; a later row opens a new one.
  void Close();

  // The part a source table holds, in the user's words; a table not known here by its name.
  static QString PartName(bool english, const CString& table);
  // The line for a part, in the interface language: "Donations and pledges: 84,230 of 100,000".
  static QString Text(bool english, const CString& table, long long rowsRead,
                      std::optional<long long> catalogRows);

 private:
  QWidget* m_owner;
  bool m_english;
  QPointer<ProgressWindow> m_window;
  CString m_table;  // the table the window shows
  QElapsedTimer m_sinceStart;
  QElapsedTimer m_sinceUpdate;
};

// The messages of a run, each shown through shown after the progress window has closed.
class ProgressClosingMessages : public MessageService {
 public:
  ProgressClosingMessages(RunProgress& progress, MessageService& shown)
      : m_progress(progress), m_shown(shown) {}
  int Show(const ShownMessage& message) override;

 private:
  RunProgress& m_progress;
  MessageService& m_shown;
};
