// Settings.inf: a "[settings]" line and 20 "key=value" lines, one per check box and option
// button of the settings window.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace vel {

constexpr int kCheckCount = 3;
constexpr int kOptionCount = 17;
constexpr int kSettingCount = kCheckCount + kOptionCount;

// The keys in file order: "scheck1".."scheck3", then "soption1".."soption17".
const std::array<std::string, kSettingCount>& SettingKeys();

// The largest settings file that is read; a bigger one counts as unreadable. The file as
// written is about 300 bytes, so this leaves ample room for hand-made lines.
constexpr std::size_t kSettingsFileMax = 64 * 1024;

// One value of the file's text: the profile lookup with the result held to 1023 characters.
std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& defaultValue, const std::string& fileText);

// The read phase: the file read once, then the 20 values of section "settings" in key order,
// empty when missing.
struct SettingsRead {
  std::array<std::string, kSettingCount> texts;
  // The file exists but could not be read (its permissions, its size, not a regular file, an
  // error): it must not be replaced by what this run holds. problem says why.
  bool keepFile = false;
  std::string problem;
};
SettingsRead ReadSettingTexts(const std::string& file);

// Conversions of the apply phase; nothing means "leave the control as it is".
// A check box takes a number rounded half to even, accepted when 0, 1 or 2.
std::optional<int> CheckValueFromText(const std::string& text);
// An option button takes True/False in any case, or a number (0 false, anything else true).
std::optional<bool> OptionValueFromText(const std::string& text);

// The whole file as written: 21 lines, each ended by CR LF. Values are nothing when a
// control could not be read; that line is then left out.
std::string SettingsFileText(const std::array<std::optional<int>, kCheckCount>& checks,
                             const std::array<std::optional<bool>, kOptionCount>& options);

}  // namespace vel
