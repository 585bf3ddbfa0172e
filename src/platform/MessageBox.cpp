#include "platform/MessageBox.h"

namespace {
MessageService* g_service = nullptr;
}

MessageService* SetMessageService(MessageService* service) {
  MessageService* old = g_service;
  g_service = service;
  return old;
}

int AfxMessageBox(const CString& text, unsigned flags, unsigned /*helpContext*/) {
  if (g_service) return g_service->Show(text, flags);
  return (flags & MB_YESNO) ? IDNO : IDOK;
}
