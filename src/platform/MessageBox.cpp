/*
 * Routes message boxes to the service installed last, held in one pointer for the whole process.
 * Scoped installers nest: each puts back the service it found, so they must end in reverse order.
 * With no service installed, a box returns a fixed answer at once.
 */
#include "platform/MessageBox.h"

namespace {
MessageService* g_service = nullptr;
}

ScopedMessageService::ScopedMessageService(MessageService& service) : m_previous(g_service) {
  g_service = &service;
}

ScopedMessageService::~ScopedMessageService() { g_service = m_previous; }

int InstalledMessageService::ShowWithDetails(const CString& text, unsigned flags,
                                             const CString& details) {
  if (g_service) return g_service->ShowWithDetails(text, flags, details);
  // No service is installed here, so this gives the fixed answer and the details go unused.
  return AfxMessageBox(text, flags);
}

int InstalledMessageService::ShowOutcome(const CString& text, unsigned flags,
                                         const CString& details, const CString& suggestedPath,
                                         const ReportSaver& saveReport) {
  if (g_service) return g_service->ShowOutcome(text, flags, details, suggestedPath, saveReport);
  return AfxMessageBox(text, flags);
}

int AfxMessageBox(const CString& text, unsigned flags, unsigned /*helpContext*/) {
  if (g_service) return g_service->Show(text, flags);
  // A question nobody can see counts as refused: flags 0x14 contain 0x4 and give IDNO, 0x10 alone
  // gives IDOK.
  return (flags & MB_YESNO) ? IDNO : IDOK;
}
