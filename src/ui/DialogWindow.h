#pragma once
// The window that shows a dialog: its controls built from a dialog template, placed in pixels
// from the dialog font's metrics, mirrored as a whole for a right-to-left template. It keeps the
// dialog's item texts in step with its controls and hands each button to a command handler.

#include <QDialog>
#include <QMenu>
#include <functional>
#include <map>
#include <vector>

#include "platform/Dialog.h"
#include "ui/DialogTemplate.h"

class QAction;

// Pixels per dialog unit come from the dialog font: a quarter of its average character width
// across, an eighth of its character height down.
struct DialogBaseUnits {
  int cx;
  int cy;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);
// A rectangle in dialog units, in pixels.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);

class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog& dialog, const DialogTemplate& tmpl, QWidget* parent = nullptr);

  // Called once the controls exist, before the window shows.
  std::function<void()> onInitDialog;
  // A command (a button's id, or IDOK / IDCANCEL); returns false to leave it to the default
  // handling, where IDOK and IDCANCEL end the dialog.
  std::function<bool(int id)> onCommand;
  // A command of the system menu.
  std::function<void(unsigned id)> onSysCommand;

  // Shows the window modally until EndDialog; returns its result.
  int DoModal();
  void EndDialog(int result);

  // The control with this id, or nullptr; the controls in template order.
  QWidget* GetDlgItem(int id) const;
  const std::vector<QWidget*>& Controls() const { return m_controls; }

  // The window's menu of system commands, shown by a right click; nullptr without WS_SYSMENU.
  QMenu* GetSystemMenu() const { return m_systemMenu; }
  // Appends a command to the system menu; its shortcut, if given one, works in the whole window.
  QAction* AppendSystemCommand(unsigned id, const CString& text);

  void OnCommand(int id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void reject() override;

 private:
  QWidget* CreateControl(const ControlTemplate& control);
  // Runs a handler the way a command runs: an exception that leaves it is shown, and the dialog's
  // item texts are copied to the controls afterwards.
  void Dispatch(const std::function<void()>& handler);
  void PushItemTexts();

  CDialog& m_dialog;
  std::vector<QWidget*> m_controls;
  std::map<int, QWidget*> m_items;
  int m_defaultId;
  QMenu* m_systemMenu = nullptr;
};
