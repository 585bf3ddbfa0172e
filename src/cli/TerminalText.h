#pragma once
// Text for a terminal, which acts on some of what it is sent. Names and texts from the old file
// and paths reach the summary and the messages: none of them may move the cursor, clear the
// screen, set the clipboard or turn a line around.

#include <string>
#include <string_view>

// utf8 with every control character (C0 and DEL as \x1B, C1 as \u009B; line breaks kept only
// where lines may be), every bidi embedding or override and the line and paragraph separators
// shown escaped (\u202E), and each byte that is not UTF-8 as \xFF. Isolates are left out: a
// terminal lays out each line as it comes, and one left out can reorder nothing. A line that
// holds Hebrew and ends in punctuation gets a right-to-left mark after it: a terminal that lays
// out each line left to right would otherwise set that punctuation on the right, before the
// Hebrew sentence; the mark takes no room where the terminal does not lay out right-to-left
// text.
std::string ForTerminal(std::string_view utf8, bool keepLineBreaks = false);
