/*
 * Looks up one value by walking the text line by line, without building a table.
 * ReadProfileStringPortable loads the file and hands its text to LookUpProfileString, which works
 * on views into that text and copies only the result. Each way out goes through Limit, directly or
 * by DefaultResult, so the length bound also holds for defaults.
 */
#include "platform/profile_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/utf8_path.h"

namespace vel {
namespace {

bool Blank(char c) {
  // '\r' is among the blanks, so lines ending in CR LF need no handling of their own.
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only; the bytes of other UTF-8 characters must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string Limit(std::string_view s) {
  return std::string(s.substr(0, std::min(s.size(), kProfileValueMax)));
}

// Only trailing blanks go: " x " becomes " x".
std::string DefaultResult(const std::string& defaultValue) {
  std::string_view d = defaultValue;
  while (!d.empty() && Blank(d.back())) d.remove_suffix(1);
  return Limit(d);
}

std::optional<std::string> ReadWholeFile(const std::string& filePath) {
  std::ifstream in(PathFromUtf8(filePath), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

std::string LookUpProfileString(const std::string& text, const std::string& section,
                                const std::string& key, const std::string& defaultValue) {
  std::string_view rest = text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // UTF-8 byte order mark
  const std::string_view wantedSection = Trim(section);
  const std::string_view wantedKey = Trim(key);
  bool inSection = false;
  bool seenSection = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    // A last line without '\n' leaves rest empty, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      // Only the first section of that name counts, as with the system's reader.
      if (seenSection) break;
      const std::size_t close = line.find(']');
      // "[ Main ] x" has its bracket at 7, so six characters are taken and trimmed to "Main".
      // Without a closing bracket the name runs to the end of the line.
      const std::string_view name = Trim(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      inSection = SameName(name, wantedSection);
      // Stays false through other sections; once the wanted one is found, the next header ends the
      // search.
      seenSection = inSection;
      continue;
    }
    if (!inSection || line.empty()) continue;
    const std::size_t eq = line.find('=');
    // Without "=" the whole line is the name, and a match gives an empty value.
    const std::string_view name = Trim(line.substr(0, eq));
    if (!SameName(name, wantedKey)) continue;
    std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
    // Two characters at least, so that a lone quote is not taken for a pair. Blanks inside the
    // quotes survive, as nothing is trimmed afterwards.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // The first matching key wins, and an empty value is returned as empty, not replaced by the
    // default.
    return Limit(value);
  }
  return DefaultResult(defaultValue);
}

std::string ReadProfileStringPortable(const std::string& section, const std::string& key,
                                      const std::string& defaultValue,
                                      const std::string& filePath) {
  const std::optional<std::string> text = ReadWholeFile(filePath);
  if (!text) return DefaultResult(defaultValue);
  return LookUpProfileString(*text, section, key, defaultValue);
}

}  // namespace vel
