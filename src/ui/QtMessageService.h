#pragma once
// Message boxes on screen: icon and buttons by the MB_ flags; a box flagged MB_RTLREADING reads
// right to left with Hebrew buttons, one flagged MB_RIGHT has its text right-aligned.

#include <QDialog>
#include <QMessageBox>
#include <memory>

#include "platform/MessageBox.h"

class QLabel;
class QScrollArea;
class QTextEdit;
class QPushButton;
class QDialogButtonBox;

// The program's name in the interface language: the caption of its boxes and windows.
QString ProgramName(bool english);

// The box for a message, not yet shown.
std::unique_ptr<QMessageBox> CreateMessageBox(const CString& text, unsigned flags,
                                              QWidget* parent = nullptr);

// The buttons of a window's button boxes show their text alone, as the dialog's own buttons
// do: the icons some desktops add are drawn over the text's margin in a right-to-left box.
void DropButtonIcons(QWidget* window);

// A message with details that a person scans and copies: each line of the details a record of
// its own, on a background that alternates, read in the message's direction, behind a button
// that opens them in an area of at least twelve lines (fewer on a screen too small for them);
// the box can be resized then, never past the screen. Without details, no button. (Qt's own
// message box keeps its details to a few lines at a fixed size.)
class DetailsBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDetailLines = 12;

  DetailsBox(const CString& text, unsigned flags, const CString& details,
             QWidget* parent = nullptr);

  QLabel* Text() const { return m_text; }
  QTextEdit* Details() const { return m_details; }
  QPushButton* DetailsButton() const { return m_detailsButton; }
  QPushButton* OkButton() const { return m_ok; }
  // A line under the text, hidden until it is given one.
  QLabel* Note() const { return m_note; }
  // A button beside OK that does not close the box.
  QPushButton* AddButton(const QString& text);
  void SetDetailsShown(bool shown);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The box's size within the screen it is on.
  void FitToScreen();

  QLabel* m_text;
  QScrollArea* m_textArea;
  QLabel* m_note;
  QTextEdit* m_details;
  QPushButton* m_detailsButton;
  QPushButton* m_ok;
  QDialogButtonBox* m_buttons;
};

// Adds to box the button that saves a run's report, offered under suggestedPath. A name the
// saver refuses is told and nothing is written; an existing file is replaced only when the user
// says so. Once saved, the box says where, with a button that opens that folder in the
// desktop's file manager.
// The text of that button.
QString SaveReportText(bool english);
void AddSaveReportButton(DetailsBox& box, unsigned flags, const CString& suggestedPath,
                         const ReportSaver& saveReport);

class QtMessageService : public MessageService {
 public:
  // Shows the box modally over the window in front: with details, a box that opens them; with
  // a report saver, a button that saves the report where the user chooses, the box staying open
  // meanwhile.
  int Show(const ShownMessage& message) override;

 private:
  static int Exec(QDialog& box);
};
