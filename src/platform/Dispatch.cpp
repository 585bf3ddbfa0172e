/*
 * Runs a command handler and reports a database or standard exception as a message; an exception
 * of neither kind passes on to the caller.
 */
#include "platform/Dispatch.h"

#include <exception>

#include "source/SourceDatabase.h"

bool DispatchCommand(const std::function<void()>& handler, MessageService& messages) {
  try {
    handler();
    return true;
  } catch (const CDBException& e) {
    messages.Show({e.GetErrorMessage(), MB_ICONSTOP, MessageKind::kProblem});
  } catch (const std::exception& e) {
    messages.Show({FromUtf8(e.what()), MB_ICONSTOP, MessageKind::kProblem});
  }
  return false;
}
