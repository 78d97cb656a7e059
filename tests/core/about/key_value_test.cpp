// How a registry value's data becomes the text the about window works with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/frm_about.h"

namespace vel::test {
namespace {

// Copies by the string's own length, so a NUL inside it survives. The table's "..."s literals rely
// on this: a plain literal converts only up to its first NUL.
std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

struct DecodeCase {
  const char* what;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
  // What the in/out string holds before the call; text data replaces it, dword digits are appended
  // to it, and other types leave it alone.
  std::string incoming;
  std::string expected;
};

TEST(DecodeKeyValue, Table) {
  using namespace std::string_literals;
  // Dword bytes are read last to first, each as hex without padding: AB 0C 01 FF gives FF, 1, C,
  // AB. A final NUL byte is dropped first, as for text, so 02 01 00 00 leaves 0, 1, 2 and "&h012".
  // The "&h" goes before the incoming text too: "7" becomes "&h74321".
  const DecodeCase cases[] = {
      {"text with its NUL", kRegSz, Bytes("C:\\Tools\\info.exe\0"s), "", "C:\\Tools\\info.exe"},
      {"text without a NUL", kRegSz, Bytes("C:\\Tools\\info.exe"), "", "C:\\Tools\\info.exe"},
      {"text replaces what came in", kRegSz, Bytes("abc\0"s), "old", "abc"},
      {"only one NUL is dropped", kRegSz, Bytes("ab\0\0"s), "", "ab\0"s},
      {"a lone NUL is empty text", kRegSz, {0}, "x", ""},
      {"dword, last byte first", kRegDword, {0x78, 0x56, 0x34, 0x12}, "", "&h12345678"},
      {"dword digits without leading zeros", kRegDword, {0xAB, 0x0C, 0x01, 0xFF}, "", "&hFF1CAB"},
      {"dword high NUL byte dropped as text", kRegDword, {0x02, 0x01, 0x00, 0x00}, "", "&h012"},
      {"dword follows the incoming text", kRegDword, {0x01, 0x02, 0x03, 0x04}, "7", "&h74321"},
      {"other types keep the incoming text", kRegExpandSz, Bytes("%SystemRoot%\0"s), "kept",
       "kept"},
      {"binary keeps the incoming text", 3, {1, 2, 3}, "", ""},
  };
  for (const DecodeCase& c : cases) {
    std::string value = c.incoming;
    DecodeKeyValue(c.type, c.data, value);
    EXPECT_EQ(value, c.expected) << c.what;
  }
}

TEST(DecodeKeyValue, ValueWithoutDataIsAnError) {
  // Empty data throws even for kRegExpandSz, which with data would just keep the incoming text.
  for (std::uint32_t type : {kRegSz, kRegDword, kRegExpandSz}) {
    std::string value = "before";
    EXPECT_THROW(DecodeKeyValue(type, {}, value), KeyValueError) << type;
  }
}

TEST(SiteAddress, ShowsTheAddressWithoutSchemeAndSlash) {
  EXPECT_EQ(SiteAddress("https://velmora.example.org/"), "velmora.example.org");
  EXPECT_EQ(SiteAddress("http://example.org/velmora/"), "example.org/velmora");
  EXPECT_EQ(SiteAddress("example.org"), "example.org");
}

}  // namespace
}  // namespace vel::test
