#pragma once
// The part of a dialog that the conversion operations use: the texts of its items by id.
// The window that shows a dialog keeps these texts in step with its controls.

#include <map>

#include "text/Text.h"

class CDialog {
 public:
  virtual ~CDialog() = default;
  CString GetDlgItemText(int id) const {
    auto it = m_itemTexts.find(id);
    return it == m_itemTexts.end() ? CString() : it->second;
  }
  void SetDlgItemText(int id, const CString& text) { m_itemTexts[id] = text; }

 private:
  std::map<int, CString> m_itemTexts;
};
