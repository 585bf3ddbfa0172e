/*
 * Builds a fixed-size Qt dialog from a template and runs it modally. The CDialog holds the item
 * texts: typing in an edit box writes to it at once, and after each handler run through Dispatch
 * its texts are copied back to the edit boxes and buttons. Button clicks, Enter, Escape and the
 * close button all meet in OnCommand, which asks onCommand first and ends the dialog itself only
 * for IDOK and IDCANCEL. The handlers must be set before DoModal, which runs the init handler
 * ahead of the event loop.
 */
#include "ui/DialogWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Dispatch.h"
#include "ui/Icon.h"
#include "ui/QtText.h"
#include "ui/Resource.h"

namespace {

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  // Division truncates toward zero, so the half takes the product's sign: 42 / 4 becomes 44 / 4 =
  // 11, and -42 / 4 becomes -44 / 4 = -11. c must be positive.
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// "MS Shell Dlg" names the system's dialog font; here that is the desktop's general font.
QFont DialogFont(const DialogTemplate& tmpl) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(tmpl.pointSize);
  return font;
}

Qt::Alignment TextAlignment(unsigned style) {
  if (style & SS_CENTER) return Qt::AlignHCenter | Qt::AlignTop;
  // Without AlignAbsolute Qt would swap left and right in a label that reads right to left.
  if (style & SS_RIGHT) return Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop;
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabet = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // alphabet / 26 is twice the average width, so adding 1 before halving rounds it: 390 pixels
  // give 15, then 16 / 2 = 8.
  return {(alphabet / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
  return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4),
               MulDiv(cy, units.cy, 8));
}

DialogWindow::DialogWindow(CDialog& dialog, const DialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent), m_dialog(dialog), m_defaultId(IDOK) {
  const bool mirrored = tmpl.exStyle & WS_EX_LAYOUTRTL;
  setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
  setWindowTitle(ToQString(tmpl.caption));
  // Set before the units are measured and the controls are created, since both take the window's
  // font.
  setFont(DialogFont(tmpl));
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (tmpl.style & WS_SYSMENU) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    m_systemMenu = new QMenu(this);
  }
  setWindowFlags(flags);

  const DialogBaseUnits units = BaseUnitsOf(font());
  const QRect client = MapDialogRect(units, 0, 0, tmpl.cx, tmpl.cy);

  // Created in template order, which makes the tab order.
  std::vector<QRect> rects;
  for (const ControlTemplate& control : tmpl.controls) {
    QWidget* widget = CreateControl(control);
    QRect rect = MapDialogRect(units, control.x, control.y, control.cx, control.cy);
    // Keeps the same gap from the opposite edge: in a client 400 wide, a control at 10 with width
    // 50 has right() 59 and moves to 340, leaving 10 pixels on its right.
    if (mirrored) rect.moveLeft(client.width() - rect.right() - 1);
    rects.push_back(rect);
    // Controls keep their own reading order (WS_EX_NOINHERITLAYOUT): left to right unless
    // the template asks for right-to-left reading.
    widget->setLayoutDirection((control.exStyle & WS_EX_RTLREADING) ? Qt::RightToLeft
                                                                    : Qt::LeftToRight);
    m_controls.push_back(widget);
    // Controls with IDC_STATIC share that id, so they get no item text and GetDlgItem does not
    // find them.
    if (control.id != IDC_STATIC) {
      m_items[control.id] = widget;
      m_dialog.SetDlgItemText(control.id, control.text);
    }
  }
  // A text taller than its place in the template (a larger font, another DPI, a script whose
  // lines are higher) gets the lines it needs; what lies below it moves down, and the window
  // grows by as much.
  const std::vector<QRect> placed = rects;
  int grown = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (tmpl.controls[i].kind != ControlKind::kText) continue;
    // Measured against the template's positions, so earlier shifts don't change what counts as
    // below. A text at top 10, height 16, that needs 32 lacks 16: a control at top 30 moves to 46,
    // while one beside the text stays.
    const int lacking = m_controls[i]->heightForWidth(placed[i].width()) - placed[i].height();
    if (lacking <= 0) continue;
    grown += lacking;
    rects[i].setHeight(rects[i].height() + lacking);
    for (size_t j = 0; j < rects.size(); ++j)
      if (placed[j].top() > placed[i].bottom()) rects[j].translate(0, lacking);
  }
  for (size_t i = 0; i < rects.size(); ++i) m_controls[i]->setGeometry(rects[i]);
  setFixedSize(client.width(), client.height() + grown);
}

QWidget* DialogWindow::CreateControl(const ControlTemplate& control) {
  switch (control.kind) {
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(this);
      edit->setFrame(control.style & WS_BORDER);
      connect(edit, &QLineEdit::textChanged, this, [this, id = control.id](const QString& text) {
        m_dialog.SetDlgItemText(id, FromQString(text));
      });
      return edit;
    }
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(ToQString(control.text), this);
      // Enter presses the focused button or the default one; Qt's own choice of a default is
      // switched off.
      button->setAutoDefault(false);
      if (control.style & BS_DEFPUSHBUTTON) {
        button->setDefault(true);
        // Enter falls back to this id when no button has the focus; it stays IDOK if the template
        // marks no default button.
        m_defaultId = control.id;
      }
      button->setFocusPolicy((control.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      connect(button, &QPushButton::clicked, this, [this, id = control.id] { OnCommand(id); });
      return button;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(this);
      label->setPixmap(LoadIcon(control.iconId).pixmap(32, 32));
      label->setScaledContents(true);
      return label;
    }
    case ControlKind::kText: break;
  }
  auto* label = new QLabel(ToQString(control.text), this);
  label->setTextFormat(Qt::PlainText);
  // Wrapping also makes heightForWidth report the height the constructor needs to grow a text.
  label->setWordWrap(true);
  label->setAlignment(TextAlignment(control.style));
  return label;
}

int DialogWindow::DoModal() {
  // Goes through Dispatch even without an init handler, because edit boxes are created empty and
  // get their template text from this first copy.
  Dispatch([this] {
    if (onInitDialog) onInitDialog();
  });
  return exec();
}

void DialogWindow::EndDialog(int result) { done(result); }

QWidget* DialogWindow::GetDlgItem(int id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second;
}

QAction* DialogWindow::AppendSystemCommand(unsigned id, const CString& text) {
  // Needs a template with WS_SYSMENU: the menu is used without a null check.
  QAction* action = m_systemMenu->addAction(ToQString(text));
  addAction(action);
  connect(action, &QAction::triggered, this, [this, id] {
    Dispatch([this, id] {
      if (onSysCommand) onSysCommand(id);
    });
  });
  return action;
}

void DialogWindow::OnCommand(int id) {
  Dispatch([this, id] {
    // A handler that returns true for IDCANCEL keeps the dialog open.
    if (onCommand && onCommand(id)) return;
    if (id == IDOK || id == IDCANCEL) EndDialog(id);
  });
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A focused button wins over the default one. Returning without the base class keeps QDialog
    // from pressing a button of its own as well.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
      button->click();
    else
      OnCommand(m_defaultId);
    return;
  }
  QDialog::keyPressEvent(event);  // Escape: reject
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu && !m_systemMenu->isEmpty()) m_systemMenu->exec(event->globalPos());
}

// QDialog calls this for Escape and for the close button, so both can be intercepted by onCommand.
// EndDialog uses done(), which does not come back here.
void DialogWindow::reject() { OnCommand(IDCANCEL); }

void DialogWindow::Dispatch(const std::function<void()>& handler) {
  DispatchCommand(handler, m_dialog.Messages());
  // Texts that a handler sets reach the controls here, after it has finished.
  PushItemTexts();
}

void DialogWindow::PushItemTexts() {
  for (const auto& [id, widget] : m_items) {
    const QString text = ToQString(m_dialog.GetDlgItemText(id));
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // setText moves the cursor and clears the undo history, so an unchanged box is left alone.
      // Labels are not updated: they keep their template text.
      if (edit->text() != text) edit->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      button->setText(text);
    }
  }
}
