#include "about/frm_about.h"

#include <utility>

#include "resources/about_layout.h"

namespace vel {

namespace {

constexpr std::size_t kValueBufferBytes = 1024;
const char kUnavailable[] = "System Information Is Unavailable At This Time";
const char kGuideCaption[] = "Руководство пользователя";  // the user guide

std::string HexUpper(unsigned value) {
  const char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return out;
}

}  // namespace

std::string SiteAddress(const std::string& webPage) {
  // No page yet: the line says so rather than showing an address nobody can visit.
  if (webPage.empty()) return "пока нет";
  std::string site = webPage;
  if (auto scheme = site.find("://"); scheme != std::string::npos) site.erase(0, scheme + 3);
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

void DecodeKeyValue(std::uint32_t type, const std::vector<std::uint8_t>& data,
                    std::string& KeyVal) {
  if (data.empty()) throw KeyValueError("registry value without data");
  // One terminating NUL is dropped; a value stored without one keeps all its bytes.
  std::string text(data.begin(), data.end());
  if (text.back() == '\0') text.pop_back();
  if (type == kRegSz) {
    KeyVal = text;
  } else if (type == kRegDword) {
    // The bytes from the last to the first, each in as few hex digits as it needs.
    std::string hex;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
      hex += HexUpper(static_cast<unsigned char>(*it));
    }
    KeyVal = "&h" + KeyVal + hex;
  }
  // Any other type leaves KeyVal as it came.
}

frmAbout::frmAbout(Application& app, SystemTools& tools, std::string webPage, std::string guide)
    : Form(app, AboutLayout(SiteAddress(webPage))),
      tools_(tools),
      webPage_(std::move(webPage)),
      guide_(std::move(guide)) {
  BindClick("cmdOK", [this] { Unload(); });
  BindClick("cmdSysInfo", [this] { StartSysInfo(); });
  BindClick("Label1", [this] {
    // Opening the page is a courtesy; a failure is not worth a message. Without a site the
    // guide that came with the program is the page to read.
    const std::string& page = webPage_.empty() ? guide_ : webPage_;
    if (!page.empty()) tools_.OpenUrl(page, App().Facts().directory);
  });
}

void frmAbout::Form_Load() {
  SetCaption("О программе ");
  if (webPage_.empty() && !guide_.empty()) label("Label1").SetCaption(kGuideCaption);
  const AppFacts& facts = App().Facts();
  label("lblVersion")
      .SetCaption("Version " + std::to_string(facts.major) + "." + std::to_string(facts.minor) +
                  "." + std::to_string(facts.revision));
  label("lblTitle").SetCaption(facts.title);
  SetTopmost();
}

bool frmAbout::GetKeyValue(std::uint32_t KeyRoot, const std::string& KeyName,
                           const std::string& SubKeyRef, std::string& KeyVal) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (KeyRoot != kHkeyLocalMachine ||
      !tools_.ReadMachineValue(KeyName, SubKeyRef, kValueBufferBytes, type, data)) {
    KeyVal.clear();
    return false;
  }
  DecodeKeyValue(type, data, KeyVal);
  return true;
}

void frmAbout::StartSysInfo() {
  std::string path;
  try {
    if (GetKeyValue(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) {
      // Taken as it is: the tool's own path is not tested first.
      if (tools_.Launch(path)) return;
    } else if (GetKeyValue(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location",
                           "MSINFO", path)) {
      path += "\\MSINFO32.EXE";
      if (tools_.OrdinaryFileExists(path) && tools_.Launch(path)) return;
    }
  } catch (const KeyValueError&) {
    // A value without data: unavailable, no further look-up.
  }
  App().MsgBox(kUnavailable);
}

}  // namespace vel
