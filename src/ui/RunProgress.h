#pragma once
// The progress of a run in the dialog. The run stays on the UI thread; its row callback
// updates a progress dialog and lets the event loop run at a bounded rate, so the window keeps
// repainting. The progress dialog shows the table being read and its rows so far of the count
// its catalog holds, once the run has taken about a second.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <optional>

#include "platform/MessageBox.h"
#include "platform/Text.h"

class RunProgress {
 public:
  static constexpr int kShowAfterMs = 1000;  // a shorter run shows no progress dialog

  RunProgress(QWidget* owner, bool english) : m_owner(owner), m_english(english) {}
  ~RunProgress() { Close(); }
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // The row callback of the run (RowProgress).
  void OnRow(const CString& table, long long rowsRead, std::optional<long long> catalogRows);
  // Closes the progress dialog; a later row opens a new one.
  void Close();

  // The text for a table, in the interface language.
  static QString Text(bool english, const CString& table, long long rowsRead,
                      std::optional<long long> catalogRows);

 private:
  QWidget* m_owner;
  bool m_english;
  QPointer<QProgressDialog> m_dialog;
  QProgressBar* m_bar = nullptr;  // the dialog's
  CString m_table;            // the table the dialog shows
  QElapsedTimer m_sinceUpdate;
};

// The messages of a run, each shown after the progress dialog has closed, through the
// installed service.
class ProgressClosingMessages : public MessageService {
 public:
  explicit ProgressClosingMessages(RunProgress& progress) : m_progress(progress) {}
  int Show(const CString& text, unsigned flags) override;
  int ShowWithDetails(const CString& text, unsigned flags, const CString& details) override;

 private:
  RunProgress& m_progress;
  InstalledMessageService m_installed;
};
