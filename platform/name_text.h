#pragma once
// Text rules shared by the registry and profile layers.
#include <string_view>

namespace corvelle::platform {

// Names (keys, values, sections) match as the system matches them: ASCII
// letters without regard to case, every other byte exactly.
bool SameName(std::string_view a, std::string_view b);

// The text without leading and trailing blanks and tabs.
std::string_view TrimBlanks(std::string_view text);

// True when the text holds a control character (line breaks included).
bool HasControlCharacter(std::string_view text);

}  // namespace corvelle::platform
