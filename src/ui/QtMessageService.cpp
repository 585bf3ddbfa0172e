#include "ui/QtMessageService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "ui/QtText.h"

std::unique_ptr<QMessageBox> CreateMessageBox(const CString& text, unsigned flags, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  // The caption of every box is the program's name.
  box->setWindowTitle(QCoreApplication::applicationName());
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(text));
  if (flags & MB_ICONERROR)
    box->setIcon(QMessageBox::Critical);
  else if (flags & MB_ICONINFORMATION)
    box->setIcon(QMessageBox::Information);

  const bool hebrew = flags & MB_RTLREADING;
  box->setLayoutDirection(hebrew ? Qt::RightToLeft : Qt::LeftToRight);
  if (flags & MB_YESNO) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    if (hebrew) {
      box->button(QMessageBox::Yes)->setText(QStringLiteral("כן"));
      box->button(QMessageBox::No)->setText(QStringLiteral("לא"));
    }
  } else {
    box->setStandardButtons(QMessageBox::Ok);
    if (hebrew) box->button(QMessageBox::Ok)->setText(QStringLiteral("אישור"));
  }
  if (flags & MB_RIGHT) {
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  }
  return box;
}

int QtMessageService::Show(const CString& text, unsigned flags) {
  auto box = CreateMessageBox(text, flags, QApplication::activeModalWidget());
  return Exec(*box);
}

int QtMessageService::ShowWithDetails(const CString& text, unsigned flags,
                                      const CString& details) {
  auto box = CreateMessageBox(text, flags, QApplication::activeModalWidget());
  box->setDetailedText(ToQString(details));
  return Exec(*box);
}

int QtMessageService::Exec(QMessageBox& box) {
  // A box during a run shows the ordinary pointer over the busy one.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int button = box.exec();
  QApplication::restoreOverrideCursor();
  if (button == QMessageBox::Yes) return IDYES;
  if (button == QMessageBox::No) return IDNO;
  return IDOK;
}
