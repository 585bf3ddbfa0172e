// The conversion dialog on screen: its defaults, pickers, about box and language button. The
// Start button runs the start flow (src/engine).
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QScopedValueRollback>
#include <optional>

#include "engine/StartFlow.h"
#include "platform/Files.h"
#include "text/Message.h"
#include "ui/AboutDlg.h"
#include "ui/BrowseForFolder.h"
#include "ui/DefaultPaths.h"
#include "ui/DialogWindow.h"
#include "ui/Icon.h"
#include "ui/KolvexConvDlg.h"
#include "ui/Picker.h"
#include "ui/QtHebrew.h"
#include "ui/QtText.h"
#include "ui/ReportPdf.h"
#include "ui/Resource.h"
#include "ui/RunProgress.h"

namespace {

// The folder picker's title.
constexpr Message kTargetPrompt{u"Target:", u"יעד:"};

// The busy pointer while a conversion runs.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void CKolvexConvDlg::OnStart() {
  RunProgress progress(m_pWnd, m_bEnglish);
  ProgressClosingMessages messages(progress, Messages());
  StartFlow flow(
      messages, m_bEnglish, [&progress](const SourceProgress& at) { progress.OnRow(at); }, {},
      [this](const std::string& path, const LastRun& run, const CString& message) {
        return WriteReportPdf(path, run, m_bEnglish, ToUtf8(message));
      });
  flow.Start(GetDlgItemText(IDC_SOURCE_PATH), GetDlgItemText(IDC_TARGET_FOLDER));
}

int CKolvexConvDlg::DoModal() {
  // Qt's own texts follow the dialog's language.
  std::optional<ScopedQtHebrew> qtHebrew;
  if (!m_bEnglish) qtHebrew.emplace();
  DialogWindow window(*this, LoadDialogTemplate(m_bEnglish ? IDD_CONVERT_EN : IDD_CONVERT_HE));
  m_pWnd = &window;
  window.onInitDialog = [this] { OnInitDialog(); };
  window.onCommand = [this](int id) {
    if (m_running) return true;  // no second run, and the dialog stays while one goes on
    switch (id) {
      case IDC_START: {
        BusyCursor busy;
        QScopedValueRollback running(m_running, true);
        OnStart();
        return true;
      }
      case IDC_LANGUAGE: OnSwitchLanguage(); return true;
      case IDC_BROWSE_SOURCE: OnBrowseSource(); return true;
      case IDC_BROWSE_TARGET: OnBrowseTarget(); return true;
    }
    return false;
  };
  window.onSysCommand = [this](unsigned id) {
    if (!m_running) OnSysCommand(id);
  };
  const int result = window.DoModal();
  m_pWnd = nullptr;
  return result;
}

bool CKolvexConvDlg::OnInitDialog() {
  // The about entry of the system menu: in the context menu, and on F1.
  if (QMenu* systemMenu = m_pWnd->GetSystemMenu()) {
    const CString aboutMenu = LoadString(IDS_ABOUTBOX);
    if (!aboutMenu.empty()) {
      systemMenu->addSeparator();
      m_pWnd->AppendSystemCommand(IDM_ABOUTBOX, aboutMenu)->setShortcut(QKeySequence::HelpContents);
    }
  }
  m_pWnd->setWindowIcon(LoadIcon(IDR_MAINFRAME));

  // What the user typed before a language switch stays; only defaults that exist fill the
  // boxes left empty.
  CString source;
  CString target;
  for (const CString& folder : ProgramFilesFolders()) {
    const CString oldDatabase = folder + u"/Kolvex/Kolvex.dat";
    if (source.empty() && FileExists(oldDatabase)) source = oldDatabase;
    if (target.empty() && FolderExists(folder + u"/Kolvex2")) target = folder + u"/Kolvex2";
  }
  if (target.empty()) target = DesktopFolder().value_or(CString());
  SetDlgItemText(IDC_SOURCE_PATH, m_sourceText.empty() ? NativePath(source) : m_sourceText);
  SetDlgItemText(IDC_TARGET_FOLDER, m_targetText.empty() ? NativePath(target) : m_targetText);
  return true;
}

void CKolvexConvDlg::OnSysCommand(unsigned id) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout(m_bEnglish, Messages(), m_pWnd);
    dlgAbout.DoModal();
  }
}

void CKolvexConvDlg::OnSwitchLanguage() {
  m_bSwitchLanguage = true;
  m_sourceText = GetDlgItemText(IDC_SOURCE_PATH);
  m_targetText = GetDlgItemText(IDC_TARGET_FOLDER);
  m_pWnd->EndDialog(IDOK);
}

void CKolvexConvDlg::OnBrowseSource() {
  // The picker starts where the file dialog starts, not at the path in the box.
  QFileDialog picker(m_pWnd);
  picker.setOption(QFileDialog::DontUseNativeDialog);
  picker.setAcceptMode(QFileDialog::AcceptOpen);
  picker.setDefaultSuffix(QStringLiteral("dat"));
  picker.setNameFilter(QStringLiteral("Database Files (*.dat *.mdb)"));
  picker.selectFile(QStringLiteral("Kolvex.dat"));
  if (ExecPicker(picker))
    SetDlgItemText(IDC_SOURCE_PATH, NativePath(FromQString(picker.selectedFiles().first())));
}

void CKolvexConvDlg::OnBrowseTarget() {
  CString folder;
  if (BrowseForFolder(m_pWnd, GetDlgItemText(IDC_TARGET_FOLDER), kTargetPrompt.Get(m_bEnglish),
                      folder))
    SetDlgItemText(IDC_TARGET_FOLDER, NativePath(folder));
}
