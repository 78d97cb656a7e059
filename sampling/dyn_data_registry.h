// The three registry operations the dynamic-data sampler needs, so the sampler can run over the
// real HKEY_DYN_DATA hive on Windows, over a fake in tests, and over nothing elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vel {

class DynDataRegistry {
 public:
  using Key = std::uintptr_t;   // an opaque key handle; 0 is no key
  using Status = std::int32_t;  // 0 is success, anything else a registry error code

  static constexpr std::uint32_t kKeyAllAccess = 0xF003F;
  static constexpr std::uint32_t kKeyRead = 0x20019;

  virtual ~DynDataRegistry() = default;
  // Opens a subkey of HKEY_DYN_DATA, writing the handle into key (as the platform does).
  virtual Status OpenKey(std::string_view subkey, std::uint32_t access, Key& key) = 0;
  // Reads a value into the caller's type, data and in/out size fields.
  virtual Status QueryValue(Key key, std::string_view name, std::uint32_t& type,
                            std::array<std::uint8_t, 4>& data, std::uint32_t& size) = 0;
  virtual Status CloseKey(Key key) = 0;
};

// A registry without the hive: every open fails, so a sampler over it reads 0 for ever.
class UnavailableDynDataRegistry final : public DynDataRegistry {
 public:
  static constexpr Status kFileNotFound = 2;
  static constexpr Status kInvalidHandle = 6;

  Status OpenKey(std::string_view, std::uint32_t, Key& key) override {
    key = 0;
    return kFileNotFound;
  }
  Status QueryValue(Key, std::string_view, std::uint32_t&, std::array<std::uint8_t, 4>&,
                    std::uint32_t&) override {
    return kInvalidHandle;
  }
  Status CloseKey(Key) override { return kInvalidHandle; }
};

// The platform's hive: the real one on Windows, UnavailableDynDataRegistry elsewhere.
std::unique_ptr<DynDataRegistry> CreatePlatformDynDataRegistry();

}  // namespace vel
