// The save file's byte format: one Save object as an MS-NRBF stream, written and read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progress/save.h"

namespace railslide {

// Display name of the library that declares Save, in the form the format's readers expect.
// Readers do not compare it, so it only has to look like one.
inline constexpr std::string_view kSaveLibraryName =
    "Railslide, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Always the same records: header, library, the class record with member types, the six values
// (arrays by reference, ids from 3 in order of first reference, an array shared by two members
// written once, an absent one as ObjectNull), one ArraySinglePrimitive per array, MessageEnd.
std::vector<uint8_t> EncodeSave(const Save& save);
// The same bytes into `out`, replacing what it held; its storage is reused.
void EncodeSaveInto(const Save& save, std::vector<uint8_t>& out);

struct SaveDecodeResult {
  std::optional<Save> save;  // set on success
  std::string error;         // on failure: what is wrong and at which byte offset
  std::string libraryName;   // of the class record's library, when one was read

  bool ok() const { return save.has_value(); }
};

// Accepts any well-formed stream whose root object is a Save: members matched by name, with or
// without member types, values inline or by reference, arrays as ArraySinglePrimitive or as a
// single-dimension Int32 BinaryArray. Every count and length is checked against the bytes left
// before anything is allocated, so any input gives a result or a message, never a crash.
SaveDecodeResult DecodeSave(std::span<const uint8_t> bytes);

}  // namespace railslide
