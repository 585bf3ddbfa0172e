/*
 * Builds and runs the program's message boxes on Qt widgets, in Hebrew or English as the message's
 * flags ask. Show picks between two forms: a plain QMessageBox when the message has neither
 * details nor a report to save, else a DetailsBox, whose records open below the buttons. Both run
 * through Exec, and the answer goes back as IDYES, IDNO or IDOK. The DetailsBox sizes itself again
 * to the screen as it is shown and whenever its details open or close. Saving a report happens
 * inside the open box, whose smaller questions and errors are boxes from CreateMessageBox.
 */
#include "ui/QtMessageService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>

#include "engine/Messages.h"
#include "ui/Picker.h"
#include "ui/QtText.h"

namespace {

constexpr Message kProgramName{u"KolvexConv", u"המרת קולווקס"};
// Qt's own English buttons are "&Yes", "&No" and "OK".
constexpr Message kButtonYes{u"&Yes", u"כן"};
constexpr Message kButtonNo{u"&No", u"לא"};
constexpr Message kButtonOk{u"OK", u"אישור"};
constexpr Message kShowDetails{u"Show details…", u"הצג פרטים…"};
constexpr Message kHideDetails{u"Hide details…", u"הסתר פרטים…"};
constexpr Message kSaveReport{u"Save report…", u"שמירת דוח…"};
constexpr Message kOpenFolder{u"Open folder", u"פתיחת התיקיה"};
constexpr Message kSaveReportTitle{u"Save the conversion report", u"שמירת דוח ההמרה"};

QString Word(const Message& message, bool english) { return ToQString(message.Get(english)); }

// A message's text reads no wider than this many average characters; longer lines wrap.
constexpr int kWidestTextChars = 70;
// The details area is at least this many average characters wide: most records fit on a line.
constexpr int kDetailsChars = 110;

// The flags name a physical side. Without AlignAbsolute Qt would swap left and right in a
// right-to-left widget, and MB_RIGHT text in a Hebrew box would end up on the left.
Qt::Alignment TextAlignment(unsigned flags) {
  return (flags & MB_RIGHT) ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                            : Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
}

// A kind of icon other than these three gives a box without one, whereas DetailsBox falls back to
// the information icon.
QMessageBox::Icon IconOfFlags(unsigned flags) {
  switch (IconOf(flags)) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QString ProgramName(bool english) { return Word(kProgramName, english); }

// The caller owns the box even when a parent is given: it must destroy the box before the parent
// goes, or both would delete it. MB_RTLREADING alone chooses Hebrew words and the mirrored layout;
// MB_RIGHT only moves the text.
std::unique_ptr<QMessageBox> CreateMessageBox(const CString& text, unsigned flags,
                                              QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(ProgramName(!(flags & MB_RTLREADING)));
  // Message texts can hold file names and error words, so nothing in them may be taken for markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(text));
  box->setIcon(IconOfFlags(flags));

  const bool hebrew = flags & MB_RTLREADING;
  box->setLayoutDirection(hebrew ? Qt::RightToLeft : Qt::LeftToRight);
  if (flags & MB_YESNO) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    // button() finds a button only once setStandardButtons has made it, so the words are set after
    // that. They replace Qt's own, which would follow the installed translation and not this box's
    // flags.
    box->button(QMessageBox::Yes)->setText(Word(kButtonYes, !hebrew));
    box->button(QMessageBox::No)->setText(Word(kButtonNo, !hebrew));
  } else {
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(Word(kButtonOk, !hebrew));
  }
  DropButtonIcons(box.get());
  if (flags & MB_RIGHT) {
    // Qt's internal name for the text label. Where no label has that name, the text just keeps its
    // default alignment.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAlignment(TextAlignment(flags));
  }
  return box;
}

QString SaveReportText(bool english) { return Word(kSaveReport, english); }

// Reaches only the buttons present at the time of the call, so it is called after the buttons are
// added.
void DropButtonIcons(QWidget* window) {
  for (auto* buttons : window->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* button : buttons->buttons()) button->setIcon(QIcon());
}

// The widgets start without a parent; the layout, the scroll area and the button box take them
// over below, and the dialog then deletes them with itself.
DetailsBox::DetailsBox(const CString& text, unsigned flags, const CString& details, QWidget* parent)
    : QDialog(parent),
      m_text(new QLabel(ToQString(text))),
      m_note(new QLabel),
      m_details(new QTextEdit),
      m_detailsButton(new QPushButton),
      m_ok(new QPushButton),
      m_buttons(new QDialogButtonBox) {
  const bool hebrew = flags & MB_RTLREADING;
  const Qt::LayoutDirection direction = hebrew ? Qt::RightToLeft : Qt::LeftToRight;
  setWindowTitle(ProgramName(!(flags & MB_RTLREADING)));
  setLayoutDirection(direction);

  auto* icon = new QLabel;
  const QStyle::StandardPixmap pixmap =
      IconOf(flags) == MB_ICONERROR     ? QStyle::SP_MessageBoxCritical
      : IconOf(flags) == MB_ICONWARNING ? QStyle::SP_MessageBoxWarning
                                        : QStyle::SP_MessageBoxInformation;
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(iconSize, iconSize));

  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  m_text->setAlignment(TextAlignment(flags));
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const QFontMetrics metrics = m_text->fontMetrics();
  // The widest line's width, up to the limit. With average characters 7 pixels wide the limit is
  // 490: a text 300 pixels wide asks for 300, and one of 900 asks for 490 and wraps.
  m_text->setMinimumWidth(std::min(metrics.size(0, m_text->text()).width(),
                                   metrics.averageCharWidth() * kWidestTextChars));
  m_note->setTextFormat(Qt::PlainText);
  m_note->setWordWrap(true);
  m_note->setAlignment(TextAlignment(flags));
  m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_note->hide();

  // Every record a paragraph of its own, laid out in the message's direction whatever its first
  // letter is, so that a Hebrew line keeps its order when it starts with a Latin name. A record
  // longer than the area wraps; the background tells the records apart.
  m_details->setLayoutDirection(direction);
  m_details->setReadOnly(true);
  QTextCursor cursor(m_details->document());
  // Empty details still split into one empty record, which leaves the document empty; showEvent
  // relies on that to hide the details button.
  const QStringList records = ToQString(details).split(u'\n');
  for (qsizetype i = 0; i < records.size(); ++i) {
    QTextBlockFormat record;
    record.setLayoutDirection(direction);
    record.setBackground(
        m_details->palette().brush(i % 2 ? QPalette::AlternateBase : QPalette::Base));
    // A new document already has one block. The first record takes it over, since inserting a
    // block there would leave a blank line on top.
    if (i == 0)
      cursor.setBlockFormat(record);
    else
      cursor.insertBlock(record);
    cursor.insertText(records[i]);
  }
  m_details->setMinimumWidth(m_details->fontMetrics().averageCharWidth() * kDetailsChars);
  m_details->setMinimumHeight(kDetailLines * m_details->fontMetrics().lineSpacing() +
                              2 * static_cast<int>(m_details->document()->documentMargin()) +
                              2 * m_details->frameWidth());
  m_details->hide();

  QDialogButtonBox* buttons = m_buttons;
  buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(m_detailsButton, QDialogButtonBox::ActionRole);
  m_ok->setText(Word(kButtonOk, !hebrew));
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  // isHidden tells whether the area itself was hidden, so each click turns the state around.
  connect(m_detailsButton, &QPushButton::clicked, this,
          [this] { SetDetailsShown(m_details->isHidden()); });
  // Gives the button its first words. The box is not visible yet, so the resizing part, which
  // needs the layout and scroll area made below, is skipped.
  SetDetailsShown(false);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, Qt::AlignTop);
  // A text taller than the screen allows scrolls in its place.
  m_textArea = new QScrollArea;
  m_textArea->setWidget(m_text);
  // The label follows the area's width, so its lines wrap there; sideways scrolling is switched
  // off and could not reach a cut line.
  m_textArea->setWidgetResizable(true);
  m_textArea->setFrameShape(QFrame::NoFrame);
  m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_textArea->viewport()->setAutoFillBackground(false);
  layout->addWidget(m_textArea, 0, 1);
  layout->addWidget(m_note, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 2);
  layout->addWidget(m_details, 3, 0, 1, 2);
  // Extra height goes to the details, and extra width to the text column rather than the icon.
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(1, 1);
}

// The layout direction set in the constructor stands for the language here: right to left means
// Hebrew words.
void DetailsBox::SetDetailsShown(bool shown) {
  m_detailsButton->setText(Word(shown ? kHideDetails : kShowDetails, !isRightToLeft()));
  m_details->setVisible(shown);
  // Opened, the box grows to hold the area; closed, it takes its size back.
  if (isVisible()) {
    // The layout must take in the area's new visibility first, or adjustSize could work from the
    // old size.
    layout()->activate();
    adjustSize();
    FitToScreen();
  }
}

void DetailsBox::showEvent(QShowEvent* event) {
  // The button box shows its buttons as it is shown: this one only with details to open.
  m_detailsButton->setVisible(!m_details->document()->isEmpty());
  QDialog::showEvent(event);
  FitToScreen();
}

// Limits the box to its screen and moves it inside. With 1920 by 1040 pixels available, the room
// is 1904 by 992; the text may take 661 of the height with the details closed and 330 with them
// open, and the details' minimum is held to 1428 by 496.
void DetailsBox::FitToScreen() {
  const QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (on == nullptr) return;
  // The window manager's frame comes around the box: room is left for it.
  const QRect available = on->availableGeometry();
  const QSize room = available.size() - QSize(16, 48);
  // The text's whole height where the screen has room for it, else a part that scrolls.
  const int textWidth = std::max(m_text->minimumWidth(), m_textArea->width());
  const int textHeight = m_text->heightForWidth(textWidth);
  const int textRoom = m_details->isVisible() ? room.height() / 3 : room.height() * 2 / 3;
  // When the text has to scroll, the bar's width is added so that it does not take space from the
  // wrapped lines.
  m_textArea->setMinimumSize(
      m_text->minimumWidth() +
          (textHeight > textRoom ? m_textArea->verticalScrollBar()->sizeHint().width() : 0),
      std::min(textHeight, textRoom));
  // These minimums only ever shrink: a box once fitted to a small screen keeps the smaller values
  // on a larger one.
  m_details->setMinimumSize(std::min(m_details->minimumWidth(), room.width() * 3 / 4),
                            std::min(m_details->minimumHeight(), room.height() / 2));
  setMaximumSize(room);
  if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
  // Kept whole on the screen.
  QRect frame = geometry();
  // Right and bottom come first, left and top last, so the top left corner wins if both cannot
  // hold. The margins add up to what was taken off the room: 8 and 8 across, 40 and 8 down.
  frame.moveRight(std::min(frame.right(), available.right() - 8));
  frame.moveBottom(std::min(frame.bottom(), available.bottom() - 8));
  frame.moveLeft(std::max(frame.left(), available.left() + 8));
  frame.moveTop(std::max(frame.top(), available.top() + 40));
  if (frame != geometry()) setGeometry(frame);
}

// The button box owns the button. Its action role does not close the dialog, so the caller
// connects whatever a click should do.
QPushButton* DetailsBox::AddButton(const QString& text) {
  auto* button = new QPushButton(text);
  m_buttons->addButton(button, QDialogButtonBox::ActionRole);
  return button;
}

// The click handler keeps copies of the path and the saver, but refers to the box itself; the box
// is also the connection's context, so the handler goes when the box does.
void AddSaveReportButton(DetailsBox& box, unsigned flags, const CString& suggestedPath,
                         const ReportSaver& saveReport) {
  const bool hebrew = flags & MB_RTLREADING;
  // Only the reading direction and alignment pass on to the follow-up boxes; each adds its own
  // icon and buttons.
  const unsigned language = flags & (MB_RTLREADING | MB_RIGHT);
  QPushButton* save = box.AddButton(SaveReportText(!hebrew));
  QPushButton* openFolder = box.AddButton(Word(kOpenFolder, !hebrew));
  openFolder->hide();
  // Written only when the user asks, where the user chooses; the outcome stays meanwhile.
  QObject::connect(
      save, &QPushButton::clicked, &box,
      [&box, openFolder, language, hebrew, suggestedPath, saveReport] {
        const auto problem = [&box, language](const CString& text) {
          CreateMessageBox(text, language | MB_ICONERROR, &box)->exec();
        };
        QFileDialog picker(&box, Word(kSaveReportTitle, !hebrew));
        picker.setAcceptMode(QFileDialog::AcceptSave);
        // Asked below, after the name is known to be one the report may take.
        picker.setOption(QFileDialog::DontConfirmOverwrite);
        picker.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        picker.setDefaultSuffix(QStringLiteral("pdf"));
        picker.selectFile(ToQString(suggestedPath));
        if (!ExecPicker(picker) || picker.selectedFiles().isEmpty()) return;
        const QString path = picker.selectedFiles().first();
        const std::string utf8 = path.toStdString();
        const bool english = !hebrew;
        // The refusal check is optional. It comes before the replace question, so the user is not
        // asked about a file that would be refused anyway.
        if (saveReport.refusal) {
          if (const std::optional<CString> why = saveReport.refusal(utf8)) return problem(*why);
        }
        if (QFileInfo::exists(path)) {
          const CString question = Format(
              kMsgReplaceReport.Get(english),
              Isolate(FromQString(QFileInfo(path).fileName()), Embedded::kLeftToRight, english));
          // Only a plain Yes goes on to write; any other way out leaves the existing file as it
          // is.
          if (CreateMessageBox(question, language | MB_ICONWARNING | MB_YESNO, &box)->exec() !=
              QMessageBox::Yes)
            return;
        }
        // A returned reason means the write failed; no value means the report was saved.
        if (const std::optional<std::string> reason = saveReport.write(utf8))
          return problem(Format(kMsgReportNotSaved.Get(english), FromUtf8(*reason)));
        box.Note()->setText(ToQString(Format(kMsgReportSaved.Get(english),
                                             Isolate(FromQString(QDir::toNativeSeparators(path)),
                                                     Embedded::kLeftToRight, english))));
        box.Note()->show();
        box.adjustSize();
        const QString folder = QFileInfo(path).absolutePath();
        // The box can save more than once. Without this, saving to folder A and then to folder B
        // would leave two connections, and one click would open both.
        QObject::disconnect(openFolder, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(openFolder, &QPushButton::clicked, &box,
                         [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
        openFolder->show();
      });
  DropButtonIcons(&box);
}

int QtMessageService::Show(const ShownMessage& message) {
  // The parent is the modal window now on top, so a box raised over another dialog stays above it;
  // it is null when none is open.
  QWidget* over = QApplication::activeModalWidget();
  if (message.details.empty() && !message.saveReport) {
    auto box = CreateMessageBox(message.text, message.flags, over);
    const int button = Exec(*box);
    if (button == QMessageBox::Yes) return IDYES;
    // Escape or closing a Yes/No box counts as No, its only button with the no role.
    if (button == QMessageBox::No) return IDNO;
    return IDOK;
  }
  DetailsBox box(message.text, message.flags, message.details, over);
  if (message.saveReport)
    AddSaveReportButton(box, message.flags, message.suggestedPath, message.saveReport);
  Exec(box);
  return IDOK;
}

// Override cursors form a stack: restoring removes just the arrow, and a busy pointer set before
// the box comes back. The follow-up boxes of a save run inside this call, so the arrow covers them
// too.
int QtMessageService::Exec(QDialog& box) {
  // A box during a run shows the ordinary pointer over the busy one.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = box.exec();
  QApplication::restoreOverrideCursor();
  return result;
}
