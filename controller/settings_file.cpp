/*
 * Turns the text of the settings file into control values, and control values back into text.
 * Reading takes two steps: ReadSettingTexts reads the file once and looks up 20 raw strings by
 * SettingKeys, then the two FromText conversions make of each string a value or nothing.
 * SettingsFileText writes with the same keys, so both directions agree on names and order. Nothing
 * here writes to disk.
 */
#include "controller/settings_file.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/profile_reader.h"
#include "platform/small_file.h"

namespace vel {
namespace {

// A plain decimal number: optional sign, digits with an optional fraction, optional exponent.
// Words such as "inf" or "nan" and hexadecimal forms are not numbers here.
std::optional<double> ParseNumber(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is taken off here because from_chars accepts no leading '+'; a minus is put back at
  // the return.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissaStart = i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point will do: "5." and ".5" pass, while "", "-" and "." stop
  // here.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expDigits = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j == expDigits) return std::nullopt;
    i = j;
  }
  // Trailing characters, a space included, make the whole text no number.
  if (i != s.size()) return std::nullopt;
  double value = 0;
  const std::string_view mantissa = s.substr(mantissaStart);
  const auto [end, ec] = std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), value,
                                         std::chars_format::general);
  if (end != mantissa.data() + mantissa.size()) return std::nullopt;
  // Out of range (1e999) is no value a control can take.
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// word must be given in lower case, since only text is folded, and only its letters A to Z.
bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

const std::array<std::string, kSettingCount>& SettingKeys() {
  static const std::array<std::string, kSettingCount> keys = [] {
    std::array<std::string, kSettingCount> k;
    for (int i = 0; i < kCheckCount; ++i) k[i] = "scheck" + std::to_string(i + 1);
    // The options follow the checks, so soption1 has index 3 and soption17 index 19.
    for (int i = 0; i < kOptionCount; ++i) k[kCheckCount + i] = "soption" + std::to_string(i + 1);
    return k;
  }();
  return keys;
}

std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& defaultValue, const std::string& fileText) {
  std::string value = LookUpProfileString(fileText, section, key, defaultValue);
  if (value.size() > kProfileValueMax) value.resize(kProfileValueMax);
  return value;
}

SettingsRead ReadSettingTexts(const std::string& file) {
  SettingsRead read;
  const SmallFile content = ReadSmallFile(file, kSettingsFileMax);
  // A missing file is no problem: keepFile stays false, so a new file may be written in its place.
  if (content.outcome != SmallFileOutcome::Read && content.outcome != SmallFileOutcome::Missing) {
    read.keepFile = true;
    read.problem = content.reason;
  }
  // A missing or unreadable file reads as empty text: every key is then missing.
  for (int i = 0; i < kSettingCount; ++i)
    read.texts[i] = ReadSetting("settings", SettingKeys()[i], "", content.text);
  return read;
}

std::optional<int> CheckValueFromText(const std::string& text) {
  const std::optional<double> number = ParseNumber(text);
  if (!number) return std::nullopt;
  const double rounded = std::nearbyint(*number);  // the default mode rounds halves to even
  // 0.5 rounds to 0, 1.5 and 2.5 to 2, and -0.5 to a negative zero that equals 0; 3 gives nothing.
  if (rounded == 0 || rounded == 1 || rounded == 2) return static_cast<int>(rounded);
  return std::nullopt;
}

std::optional<bool> OptionValueFromText(const std::string& text) {
  if (SameWord(text, "true")) return true;
  if (SameWord(text, "false")) return false;
  const std::optional<double> number = ParseNumber(text);
  if (!number) return std::nullopt;
  // No rounding here: 0.4 is true, though as a check box value it would become 0.
  return *number != 0;
}

std::string SettingsFileText(const std::array<std::optional<int>, kCheckCount>& checks,
                             const std::array<std::optional<bool>, kOptionCount>& options) {
  std::string text = "[settings]\r\n";
  for (int i = 0; i < kCheckCount; ++i) {
    // A line left out reads back as empty text, which converts to nothing and leaves that control
    // unchanged.
    if (checks[i]) text += SettingKeys()[i] + "=" + std::to_string(*checks[i]) + "\r\n";
  }
  for (int i = 0; i < kOptionCount; ++i) {
    if (options[i]) {
      text += SettingKeys()[kCheckCount + i] + "=" + (*options[i] ? "True" : "False") + "\r\n";
    }
  }
  return text;
}

}  // namespace vel
