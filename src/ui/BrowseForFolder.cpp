#include "ui/BrowseForFolder.h"

#include <QFileDialog>

#include "platform/Files.h"
#include "ui/Picker.h"
#include "ui/QtText.h"

bool BrowseForFolder(QWidget* owner, const CString& initialFolder, const CString& title,
                     CString& result) {
  QFileDialog picker(owner, ToQString(title));
  picker.setOption(QFileDialog::DontUseNativeDialog);
  picker.setFileMode(QFileDialog::Directory);
  picker.setOption(QFileDialog::ShowDirsOnly);
  // A folder that does not exist is not selected: the picker opens where it would anyway.
  if (!initialFolder.empty() && FolderExists(initialFolder))
    picker.setDirectory(ToQString(initialFolder));
  if (!ExecPicker(picker)) return false;
  result = FromQString(picker.selectedFiles().first());
  return true;
}
