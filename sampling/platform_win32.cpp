// Windows: the platform test and the dynamic-data hive of the older family.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "sampling/dyn_data_registry.h"
#include "sampling/load_sampler.h"

namespace vel {

bool IsNtPlatform() {
  // The 148-byte single-byte-text record; a failing call leaves dwPlatformId at 0, which
  // selects the older family.
  OSVERSIONINFOA info;
  static_assert(sizeof(info) == 148);
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(&info);
#pragma GCC diagnostic pop
  return PlatformIdIsNt(info.dwPlatformId);
}

namespace {

// The key and value names are plain ASCII; widen them byte for byte for the W APIs.
std::wstring Widen(std::string_view text) {
  return std::wstring(text.begin(), text.end());
}

class WindowsDynDataRegistry final : public DynDataRegistry {
 public:
  Status OpenKey(std::string_view subkey, std::uint32_t access, Key& key) override {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_DYN_DATA, Widen(subkey).c_str(), 0, access, &opened);
    // Never leave a stale handle behind: a failed open yields no key.
    key = status == ERROR_SUCCESS ? reinterpret_cast<Key>(opened) : 0;
    return status;
  }

  Status QueryValue(Key key, std::string_view name, std::uint32_t& type,
                    std::array<std::uint8_t, 4>& data, std::uint32_t& size) override {
    DWORD valueType = type;
    DWORD valueSize = size;
    const LONG status = RegQueryValueExW(reinterpret_cast<HKEY>(key), Widen(name).c_str(), nullptr,
                                         &valueType, data.data(), &valueSize);
    type = valueType;
    size = valueSize;
    return status;
  }

  Status CloseKey(Key key) override { return RegCloseKey(reinterpret_cast<HKEY>(key)); }
};

}  // namespace

std::unique_ptr<DynDataRegistry> CreatePlatformDynDataRegistry() {
  return std::make_unique<WindowsDynDataRegistry>();
}

}  // namespace vel
