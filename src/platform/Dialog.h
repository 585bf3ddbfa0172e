#pragma once
// The part of a dialog that the conversion operations use: the texts of its items by id, and
// the message service its boxes go to. The window that shows a dialog keeps these texts in
// step with its controls.

#include <map>

#include "platform/MessageBox.h"
#include "text/Text.h"

class CDialog {
 public:
  explicit CDialog(MessageService& messages) : m_messages(messages) {}
  virtual ~CDialog() = default;
  MessageService& Messages() const { return m_messages; }
  CString GetDlgItemText(int id) const {
    auto it = m_itemTexts.find(id);
    return it == m_itemTexts.end() ? CString() : it->second;
  }
  void SetDlgItemText(int id, const CString& text) { m_itemTexts[id] = text; }

 private:
  MessageService& m_messages;
  std::map<int, CString> m_itemTexts;
};
