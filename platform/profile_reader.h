// Reading one value of an INI-style profile file ("[section]" lines and "key=value" lines).
#pragma once

#include <string>

namespace vel {

// The longest value a lookup returns, in characters (the classic 1024-character buffer less
// its terminating NUL).
constexpr std::size_t kProfileValueMax = 1023;

// The platform's profile reader: the system's own on Windows, ReadProfileStringPortable
// elsewhere. Section and key match regardless of letter case; the value is the text after the
// key's "=" with surrounding blanks removed (and one pair of enclosing quotes); at most
// kProfileValueMax characters. A missing file, section or key gives defaultValue (less its
// trailing blanks). filePath is UTF-8.
std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& filePath);

// Our own reader with the same lookup rules; every platform can call it.
std::string ReadProfileStringPortable(const std::string& section, const std::string& key,
                                      const std::string& defaultValue, const std::string& filePath);
// The same lookup over the file's text, for callers that already hold it.
std::string LookUpProfileString(const std::string& text, const std::string& section,
                                const std::string& key, const std::string& defaultValue);

}  // namespace vel
