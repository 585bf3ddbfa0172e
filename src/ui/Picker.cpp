#include "ui/Picker.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

#include "ui/QtMessageService.h"

namespace {

// The name column shows at most this many average characters; a longer name is elided.
constexpr int kNameChars = 40;

// Each name and value in the views in its own direction, inside the view's: in a right-to-left
// view a date ("15 Dec 2026 04:14:46") or a size ("464.00 KiB") keeps its order.
class IsolatingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QString displayText(const QVariant& value, const QLocale& locale) const override {
    const QString text = QStyledItemDelegate::displayText(value, locale);
    return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);
  }
};

// Texts drawn left to right. Qt paints the look-in box's path in the application's direction,
// right to left under Hebrew texts, which would move the path's leading slash to its end.
class LeftToRightTexts : public QProxyStyle {
 public:
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                    bool enabled, const QString& text, QPalette::ColorRole role) const override {
    QProxyStyle::drawItemText(painter, rect, flags | Qt::TextForceLeftToRight, palette, enabled,
                              text, role);
  }
};

// Each column as wide as what it shows now, the window widened to show them all, as far as the
// screen allows. The last column takes the rest of the view's width.
void FitColumns(QFileDialog& picker, QTreeView& view) {
  QHeaderView& header = *view.header();
  header.setStretchLastSection(true);
  const QAbstractItemView& items = view;  // where the content's width is public
  int needed = 0;
  for (int column = 0; column < header.count(); ++column) {
    int width = std::max(items.sizeHintForColumn(column), header.sectionSizeHint(column));
    if (column == 0) width = std::min(width, view.fontMetrics().averageCharWidth() * kNameChars);
    if (column < header.count() - 1) header.resizeSection(column, width);
    needed += width;
  }
  const int missing = needed - view.viewport()->width();
  if (missing <= 0) return;
  const int screenWidth = picker.screen()->availableGeometry().width();
  picker.resize(std::min(picker.width() + missing, screenWidth), picker.height());
}

}  // namespace

bool ExecPicker(QFileDialog& picker) {
  if (QWidget* owner = picker.parentWidget()) picker.setLayoutDirection(owner->layoutDirection());
  // Paths read left to right, as in the dialog's own boxes.
  for (const char* pathField : {"lookInCombo", "fileNameEdit"})
    if (auto* field = picker.findChild<QWidget*>(QLatin1String(pathField)))
      field->setLayoutDirection(Qt::LeftToRight);
  if (auto* lookIn = picker.findChild<QWidget*>(QStringLiteral("lookInCombo"))) {
    auto* style = new LeftToRightTexts;
    style->setParent(&picker);  // made after the box, so it outlives it
    lookIn->setStyle(style);
  }
  for (auto* view : picker.findChildren<QAbstractItemView*>(
           QRegularExpression(QStringLiteral("^(treeView|listView)$"))))
    view->setItemDelegate(new IsolatingDelegate(view));
  DropButtonIcons(&picker);

  auto* view = picker.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
  if (model) {
    // The rows come from a thread of the model's own: each folder is fitted once it is read.
    QObject::connect(
        model, &QFileSystemModel::directoryLoaded, &picker,
        [&picker, view] { FitColumns(picker, *view); }, Qt::QueuedConnection);
  }
  return picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty();
}
