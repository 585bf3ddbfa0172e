#pragma once
// kolvexconv --dump SOURCE [OUT.json]: every user table of an Access file as the reading
// layer gives it, in the JSON form of the source truth (a cell is null for NULL, else its
// text). Support asks for it when a conversion looks wrong.

#include <optional>
#include <ostream>
#include <string>

// Writes to out (safely: see WriteFileSafely), or to standardOut. Returns 0, or 3 (with a
// message on err) when the file is damaged or cannot be read, 2 when out or standardOut cannot
// be written.
int RunDump(const std::string& source, const std::optional<std::string>& out,
            std::ostream& standardOut, std::ostream& err);
