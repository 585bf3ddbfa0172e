/*
 * Builds message boxes from MB_ flags, runs them modally and turns the result into an ID code. A
 * plain message becomes a QMessageBox through CreateMessageBox; one with details becomes a
 * DetailsBox, to which an outcome adds a button that saves the report. The service runs the boxes
 * it builds through Exec, which looks after the pointer. Where button icons are dropped, that
 * comes after the buttons are made.
 */
#include "ui/QtMessageService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "ui/Picker.h"
#include "ui/QtText.h"

namespace {

// A message's text reads no wider than this many average characters; longer lines wrap.
constexpr int kWidestTextChars = 70;
// The details area is at least this many average characters wide: most records fit on a line.
constexpr int kDetailsChars = 110;

// AlignAbsolute keeps left and right physical: without it Qt swaps them in a right-to-left widget,
// and MB_RIGHT would put Hebrew text on the left.
Qt::Alignment TextAlignment(unsigned flags) {
  return (flags & MB_RIGHT) ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                            : Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
}

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const CString& text, unsigned flags,
                                              QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  // The caption of every box is the program's name.
  box->setWindowTitle(QCoreApplication::applicationName());
  // Plain text, so that a < or & in a message is shown as it is and not read as markup.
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
  DropButtonIcons(box.get());
  // The label is reached by the object name Qt gives it; if none has that name, the text keeps its
  // default alignment.
  if (flags & MB_RIGHT) {
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAlignment(TextAlignment(flags));
  }
  return box;
}

// Reaches only the buttons present at the time of the call, so call it after the last one is
// added.
void DropButtonIcons(QWidget* window) {
  for (auto* buttons : window->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* button : buttons->buttons()) button->setIcon(QIcon());
}

// The widgets are made without a parent; the button box and the grid layout below hand them over
// to the dialog, which deletes them with itself.
DetailsBox::DetailsBox(const CString& text, unsigned flags, const CString& details, QWidget* parent)
    : QDialog(parent),
      m_text(new QLabel(ToQString(text))),
      m_details(new QTextEdit),
      m_detailsButton(new QPushButton),
      m_ok(new QPushButton),
      m_buttons(new QDialogButtonBox) {
  const bool hebrew = flags & MB_RTLREADING;
  const Qt::LayoutDirection direction = hebrew ? Qt::RightToLeft : Qt::LeftToRight;
  setWindowTitle(QCoreApplication::applicationName());
  setLayoutDirection(direction);

  auto* icon = new QLabel;
  const QStyle::StandardPixmap pixmap =
      (flags & MB_ICONERROR) ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(iconSize, iconSize));

  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  m_text->setAlignment(TextAlignment(flags));
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const QFontMetrics metrics = m_text->fontMetrics();
  // The smaller of the text's widest line unwrapped and the 70-character limit. With an average
  // character of 7 pixels the limit is 490: a 300-pixel text asks for 300, a 900-pixel one for
  // 490.
  m_text->setMinimumWidth(std::min(metrics.size(0, m_text->text()).width(),
                                   metrics.averageCharWidth() * kWidestTextChars));

  // Every record a paragraph of its own, laid out in the message's direction whatever its first
  // letter is, so that a Hebrew line keeps its order when it starts with a Latin name. A record
  // longer than the area wraps; the background tells the records apart.
  m_details->setLayoutDirection(direction);
  m_details->setReadOnly(true);
  QTextCursor cursor(m_details->document());
  const QStringList records = ToQString(details).split(u'\n');
  for (qsizetype i = 0; i < records.size(); ++i) {
    QTextBlockFormat record;
    record.setLayoutDirection(direction);
    record.setBackground(
        m_details->palette().brush(i % 2 ? QPalette::AlternateBase : QPalette::Base));
    // A new document already holds one empty block, which the first record takes; inserting
    // another for it would leave a blank line on top. Empty details still make one empty record.
    if (i == 0)
      cursor.setBlockFormat(record);
    else
      cursor.insertBlock(record);
    cursor.insertText(records[i]);
  }
  m_details->setMinimumWidth(m_details->fontMetrics().averageCharWidth() * kDetailsChars);
  // Twelve lines plus the margin and the frame, above and below: with a line spacing of 16, a
  // margin of 4 and a frame of 1 that is 192 + 8 + 2 = 202 pixels.
  m_details->setMinimumHeight(kDetailLines * m_details->fontMetrics().lineSpacing() +
                              2 * static_cast<int>(m_details->document()->documentMargin()) +
                              2 * m_details->frameWidth());
  m_details->hide();

  QDialogButtonBox* buttons = m_buttons;
  buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(m_detailsButton, QDialogButtonBox::ActionRole);
  m_ok->setText(hebrew ? QStringLiteral("אישור") : QStringLiteral("OK"));
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  // isHidden tells whether the area itself was hidden, even while the dialog is not on screen, so
  // each click reverses the last call.
  connect(m_detailsButton, &QPushButton::clicked, this,
          [this] { SetDetailsShown(m_details->isHidden()); });
  // Gives the button its first text. The dialog is not visible yet, so the resizing, which needs
  // the layout made below, is skipped.
  SetDetailsShown(false);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, Qt::AlignTop);
  layout->addWidget(m_text, 0, 1);
  layout->addWidget(buttons, 1, 0, 1, 2);
  layout->addWidget(m_details, 2, 0, 1, 2);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(1, 1);
}

void DetailsBox::SetDetailsShown(bool shown) {
  // Qt's own words for the button, in Hebrew where its Hebrew texts are installed.
  m_detailsButton->setText(shown ? QCoreApplication::translate("QMessageBox", "Hide Details...")
                                 : QCoreApplication::translate("QMessageBox", "Show Details..."));
  m_details->setVisible(shown);
  // Opened, the box grows to hold the area; closed, it takes its size back.
  if (isVisible()) {
    // Brings the layout up to date with the area's new visibility before adjustSize measures it.
    layout()->activate();
    adjustSize();
  }
}

int QtMessageService::Show(const CString& text, unsigned flags) {
  auto box = CreateMessageBox(text, flags, QApplication::activeModalWidget());
  const int button = Exec(*box);
  // Escape counts as No here, since No is the one button of its role; in a box with OK alone it
  // counts as OK.
  if (button == QMessageBox::Yes) return IDYES;
  if (button == QMessageBox::No) return IDNO;
  return IDOK;
}

int QtMessageService::ShowWithDetails(const CString& text, unsigned flags, const CString& details) {
  DetailsBox box(text, flags, details, QApplication::activeModalWidget());
  Exec(box);
  return IDOK;
}

QPushButton* DetailsBox::AddButton(const QString& text) {
  auto* button = new QPushButton(text);
  m_buttons->addButton(button, QDialogButtonBox::ActionRole);
  return button;
}

// The handler keeps its own copies of the path and the saver but refers to box; box is also the
// connection's context, so the handler cannot run after box is gone.
void AddSaveReportButton(DetailsBox& box, unsigned flags, const CString& suggestedPath,
                         const ReportSaver& saveReport) {
  const bool hebrew = flags & MB_RTLREADING;
  QPushButton* save =
      box.AddButton(hebrew ? QStringLiteral("שמירת דוח…") : QStringLiteral("Save report…"));
  // Written only when the user asks, where the user chooses; the outcome stays meanwhile.
  QObject::connect(
      save, &QPushButton::clicked, &box, [&box, flags, hebrew, suggestedPath, saveReport] {
        QFileDialog picker(&box, hebrew ? QStringLiteral("שמירת דוח ההמרה")
                                        : QStringLiteral("Save the conversion report"));
        picker.setAcceptMode(QFileDialog::AcceptSave);
        picker.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        // A name typed without an extension gets this one: "report" becomes "report.pdf".
        picker.setDefaultSuffix(QStringLiteral("pdf"));
        picker.selectFile(ToQString(suggestedPath));
        if (!ExecPicker(picker) || picker.selectedFiles().isEmpty()) return;
        // No value means the report was saved, and the box just stays open; a value is the reason
        // it was not.
        if (const std::optional<std::string> reason =
                saveReport(picker.selectedFiles().first().toStdString())) {
          const CString failed = (hebrew ? CString(u"לא ניתן היה לשמור את הדוח: ")
                                         : CString(u"The report could not be saved: ")) +
                                 FromUtf8(*reason);
          // Keeps only the reading direction and alignment of the outcome's flags and adds the
          // error icon; with no MB_YESNO, the box has just OK.
          auto problem =
              CreateMessageBox(failed, (flags & (MB_RTLREADING | MB_RIGHT)) | MB_ICONERROR, &box);
          problem->exec();
        }
      });
  DropButtonIcons(&box);
}

int QtMessageService::ShowOutcome(const CString& text, unsigned flags, const CString& details,
                                  const CString& suggestedPath, const ReportSaver& saveReport) {
  if (!saveReport)
    return MessageService::ShowOutcome(text, flags, details, suggestedPath, saveReport);
  DetailsBox box(text, flags, details, QApplication::activeModalWidget());
  // With nothing to open, the button goes too; the area itself was hidden by the constructor.
  if (details.empty()) box.DetailsButton()->hide();
  AddSaveReportButton(box, flags, suggestedPath, saveReport);
  Exec(box);
  return IDOK;
}

// Returns exec's own result: a standard button's value for a QMessageBox, accepted or rejected for
// a DetailsBox. Cursor overrides stack, so each one set needs one restore, which brings back the
// pointer from before.
int QtMessageService::Exec(QDialog& box) {
  // A box during a run shows the ordinary pointer over the busy one.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = box.exec();
  QApplication::restoreOverrideCursor();
  return result;
}
