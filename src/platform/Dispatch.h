#pragma once
// What the framework does with an error that leaves a command handler: it shows the error's
// own message with a stop icon, and the program goes on.

#include <functional>

#include "platform/MessageBox.h"

// Runs handler; an exception that leaves it is shown through messages with MB_ICONSTOP.
// Returns false then.
bool DispatchCommand(const std::function<void()>& handler, MessageService& messages);
