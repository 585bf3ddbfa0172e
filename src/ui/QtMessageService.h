#pragma once
// Message boxes on screen: icon and buttons by the MB_ flags; a box flagged MB_RTLREADING reads
// right to left with Hebrew buttons, one flagged MB_RIGHT has its text right-aligned.

#include <QMessageBox>
#include <memory>

#include "platform/MessageBox.h"

// The box for a message, not yet shown.
std::unique_ptr<QMessageBox> CreateMessageBox(const CString& text, unsigned flags,
                                              QWidget* parent = nullptr);

class QtMessageService : public MessageService {
 public:
  // Shows the box modally over the window in front.
  int Show(const CString& text, unsigned flags) override;
  // The details behind Qt's "Show Details..." button, where they can be read and copied.
  int ShowWithDetails(const CString& text, unsigned flags, const CString& details) override;

 private:
  static int Exec(QMessageBox& box);
};
