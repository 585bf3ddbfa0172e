#include "platform/Dispatch.h"

#include <exception>

#include "platform/MessageBox.h"
#include "source/SourceDatabase.h"

bool DispatchCommand(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const CDBException& e) {
    AfxMessageBox(e.GetErrorMessage(), MB_ICONSTOP);
  } catch (const std::exception& e) {
    AfxMessageBox(FromUtf8(e.what()), MB_ICONSTOP);
  }
  return false;
}
