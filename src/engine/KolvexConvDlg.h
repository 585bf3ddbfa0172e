#pragma once
// The conversion dialog's conversion operations: the start flow, the run, the schema and the
// eleven table converters. The window that shows the dialog lives in src/ui; the command line
// drives the same object without a window.

#include <cstdint>
#include <optional>

#include "platform/Dialog.h"
#include "platform/SourceDatabase.h"
#include "platform/Text.h"
#include "sqlite/Database.h"

// Control ids of the conversion dialog.
enum : int {
  IDC_SOURCE_PATH = 1000,
  IDC_TARGET_FOLDER = 1001,
  IDC_START = 1004,
};

class DialogWindow;  // the window that shows a dialog (src/ui)

class CKolvexConvDlg : public CDialog {
 public:
  explicit CKolvexConvDlg(bool english = false) : m_bEnglish(english) {}

  // The Start button.
  void OnStart();
  bool RunConversion(CString sourcePath, CString targetPath);
  int CreateSchema(SQLite::Database& target);

  void ConvertMembers(CDatabase& source, SQLite::Database& target);
  void ConvertMemberFees(CDatabase& source, SQLite::Database& target);
  void ConvertReceipts(CDatabase& source, SQLite::Database& target);
  void ConvertCredits(CDatabase& source, SQLite::Database& target);
  void ConvertExpenses(CDatabase& source, SQLite::Database& target);
  void ConvertAliyaTypes(CDatabase& source, SQLite::Database& target);
  void ConvertAliyot(CDatabase& source, SQLite::Database& target);
  void ConvertLetters(CDatabase& source, SQLite::Database& target);
  void ConvertSeatsMap(CDatabase& source, SQLite::Database& target);
  void ConvertWeekEvents(CDatabase& source, SQLite::Database& target);
  void ConvertRegularEvents(CDatabase& source, SQLite::Database& target);

  // The interface language: true for English, false for Hebrew.
  bool m_bEnglish;

  // The dialog on screen (src/ui/KolvexConvDlgUi.cpp): shown modally until it ends.
  int DoModal();
  bool OnInitDialog();
  void OnSysCommand(unsigned id);
  void OnSwitchLanguage();
  void OnBrowseSource();
  void OnBrowseTarget();
  // Set by the language button: the application shows the dialog again in the other language.
  bool m_bSwitchLanguage = false;

  // What the last start flow came to, for the command line's exit code and report.
  enum class Outcome { kNone, kRefused, kFailed, kSuccess, kErrors, kAborted };
  struct LastRun {
    Outcome outcome = Outcome::kNone;
    CString sourcePath;
    CString targetPath;
    std::optional<CString> backupPath;
    long long refusedStatements = 0;  // statements of the converters the target refused
    std::vector<CDatabase::TableCount> rowsRead;
  };
  const LastRun& GetLastRun() const { return m_lastRun; }

  // Called after each source row read (progress display); may stay empty.
  std::function<void(const CString& table, long long rowsRead)> m_onSourceRow;

 private:
  LastRun m_lastRun;
  DialogWindow* m_pWnd = nullptr;  // while on screen
};
