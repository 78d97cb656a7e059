// A registry key of a test's own, made empty at the start and removed at the end. Keys live
// under HKEY_CURRENT_USER\Software\VelmoraTest, never near the real Run keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "text/wide_text_win32.h"

namespace vel::test {

inline std::wstring TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return Widen(name);
}

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

inline std::optional<RegistryValue> QueryValue(HKEY root, const std::wstring& path,
                                               const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RegistryValue value;
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    value.data.resize(size);
    rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return value;
}

inline bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The bytes of a wide text as the registry stores it, with or without its NUL.
inline std::vector<BYTE> WideBytes(const std::wstring& text, bool withNul = true) {
  const auto* p = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(p, p + (text.size() + (withNul ? 1 : 0)) * sizeof(wchar_t));
}

class ScratchKey {
 public:
  ScratchKey() : path_(L"Software\\VelmoraTest\\" + TestName()) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  ~ScratchKey() {
    if (key_) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  // Below HKEY_CURRENT_USER.
  const std::wstring& Path() const { return path_; }
  // The key itself, open with all access.
  HKEY Key() const { return key_; }

  void Set(const std::wstring& subkey, const std::wstring& name, DWORD type,
           const std::vector<BYTE>& data, DWORD options = REG_OPTION_NON_VOLATILE) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, subkey.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (!name.empty() || type != REG_NONE) {
      // The system adds a NUL to text stored without one when a NUL happens to follow the
      // data in memory; a guard after the data keeps the value exactly as given.
      std::vector<BYTE> guarded = data;
      guarded.insert(guarded.end(), {0xFF, 0xFF});
      EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, guarded.data(),
                               static_cast<DWORD>(data.size())),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
  void SetText(const std::wstring& subkey, const std::wstring& name, const std::wstring& text) {
    Set(subkey, name, REG_SZ, WideBytes(text));
  }

 private:
  std::wstring path_;
  HKEY key_ = nullptr;
};

// A path that the build wrote (a Unix path under Wine) as the test program can open it.
inline std::filesystem::path HostPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return std::filesystem::path("Z:" + path);
  return std::filesystem::path(path);
}

}  // namespace vel::test
