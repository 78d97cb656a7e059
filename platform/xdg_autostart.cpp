#include "platform/xdg_autostart.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "build_info.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"

namespace vel {
namespace {

// The file name from the program name: lower case, and nothing that could leave the folder.
std::string EntryFileName(const std::string& programName) {
  std::string name;
  for (char c : programName) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  return (name.empty() ? std::string(kProgramFileName) : name) + ".desktop";
}

// The string escapes of desktop-entry values.
std::string EscapeString(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
  return out;
}

}  // namespace

std::string DesktopExecValue(const std::string& programPath) {
  // One quoted argument: inside the quotes '"', '`', '$' and '\' take a backslash. A literal
  // '%' must be doubled anywhere in Exec, or it would be read as a field code.
  std::string quoted = "\"";
  for (char c : programPath) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The string escapes are undone before the quoting is read, so every backslash doubles again.
  return EscapeString(quoted);
}

std::string DesktopEntryText(const std::string& programName, const std::string& programPath) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeString(programName) + "\n";
  text += "Exec=" + DesktopExecValue(programPath) + "\n";
  // A plain path, not a command line: once the program is removed the session skips the entry.
  text += "TryExec=" + EscapeString(programPath) + "\n";
  text += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

XdgAutostart::XdgAutostart(std::string folder) : folder_(std::move(folder)) {}

std::string XdgAutostart::EntryPath(const std::string& programName) const {
  return folder_ + "/" + EntryFileName(programName);
}

bool XdgAutostart::Holds(const std::string& programName) const {
  std::error_code ec;
  return !folder_.empty() && std::filesystem::exists(PathFromUtf8(EntryPath(programName)), ec);
}

void XdgAutostart::AddToRun(const std::string& programName, const std::string& fileToRun) {
  failure_.reset();
  if (folder_.empty()) {
    failure_ = AutostartFailure{"the autostart folder (no home folder is known)", false};
    return;
  }
  if (!ReplaceFileAtomically(EntryPath(programName), DesktopEntryText(programName, fileToRun))) {
    failure_ = AutostartFailure{EntryPath(programName), Holds(programName)};
  }
}

void XdgAutostart::RemoveFromRun(const std::string& programName) {
  failure_.reset();
  if (folder_.empty()) return;
  std::error_code ec;  // a missing entry is what we want anyway
  std::filesystem::remove(PathFromUtf8(EntryPath(programName)), ec);
  if (Holds(programName)) failure_ = AutostartFailure{EntryPath(programName), true};
}

}  // namespace vel
