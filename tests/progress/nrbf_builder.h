// Hand-built MS-NRBF streams for the reader tests: the forms other writers may use, and broken
// ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace railslide::testing {

// Appends NRBF records byte by byte to one growing vector. The append calls return the builder
// itself, so a stream is written as a chain in file order. Nothing is checked: ids, counts, record
// order and the closing End are up to the caller, so the same calls make valid streams and broken
// ones.
class Nrbf {
 public:
  Nrbf& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Nrbf& I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(u >> s));
    return *this;
  }
  Nrbf& Str(std::string_view text) {
    auto n = static_cast<uint32_t>(text.size());
    // Length prefix of seven bits a byte, low bits first, with the top bit set while more follow:
    // 300 becomes AC 02. The do-while still writes one 0 byte for empty text.
    do {
      const auto low = static_cast<uint8_t>(n & 0x7F);
      n >>= 7;
      U8(n ? static_cast<uint8_t>(low | 0x80) : low);
    } while (n);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Nrbf& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  Nrbf& Library(int32_t id = 2, std::string_view name = "Other.Game, Version=3.1.0.0") {
    return U8(12).I32(id).Str(name);
  }
  // ClassWithMembersAndTypes for the members listed, each as Primitive Int32 or PrimitiveArray
  // of Int32 by its name.
  Nrbf& TypedClass(const std::vector<std::string_view>& names, std::string_view className = "Save",
                   int32_t id = 1, int32_t libraryId = 2) {
    U8(5).I32(id).Str(className).I32(static_cast<int32_t>(names.size()));
    for (std::string_view n : names) Str(n);
    // The member types come first, then one more byte for each member: types 7 and 0 both need a
    // primitive type, and 8 is Int32. Tests that patch these bytes count back from the end.
    for (std::string_view n : names) U8(IsArray(n) ? 7 : 0);
    for (size_t i = 0; i < names.size(); ++i) U8(8);
    return I32(libraryId);
  }
  // ClassWithMembers: no member types, so every value comes as a record.
  Nrbf& UntypedClass(const std::vector<std::string_view>& names, int32_t libraryId = 2) {
    U8(3).I32(1).Str("Save").I32(static_cast<int32_t>(names.size()));
    for (std::string_view n : names) Str(n);
    return I32(libraryId);
  }
  Nrbf& Ref(int32_t id) { return U8(9).I32(id); }
  Nrbf& Null() { return U8(10); }
  Nrbf& Typed(int32_t v) { return U8(8).U8(8).I32(v); }
  Nrbf& Array(int32_t id, std::initializer_list<int32_t> values) {
    U8(15).I32(id).I32(static_cast<int32_t>(values.size())).U8(8);
    for (int32_t v : values) I32(v);
    return *this;
  }
  Nrbf& BinaryArray(int32_t id, std::initializer_list<int32_t> values) {
    U8(7).I32(id).U8(0).I32(1).I32(static_cast<int32_t>(values.size())).U8(0).U8(8);
    for (int32_t v : values) I32(v);
    return *this;
  }
  Nrbf& End() { return U8(11); }

  static bool IsArray(std::string_view name) {
    return name == "sTrains" || name == "totalStars" || name == "levelOpen";
  }

  std::vector<uint8_t> bytes;
};

// EncodeSave writes the members in this order, and the tests list their values to match.
inline const std::vector<std::string_view> kSaveMembers = {"sMoney",     "sTrains",    "sTrain",
                                                           "levelIndex", "totalStars", "levelOpen"};

}  // namespace railslide::testing
