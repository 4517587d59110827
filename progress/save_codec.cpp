// MS-NRBF writer and reader for the Save object. The reader trusts no count or length in the file.
#include "progress/save_codec.h"

#include <array>
#include <cassert>
#include <limits>
#include <map>

namespace railslide {
namespace {

// Turns a Save into an MS-NRBF byte stream and back. Encoding is one pass: header, library, class
// description, the six member values, then the arrays those values refer to by id. Decoding is a
// chain of stages in Decoder that move one Reader forward and stop at the first failure: header,
// root class with its values, trailing records, and last the references, since an array may come
// after the member that refers to it. A Save is handed out only when every stage has succeeded;
// otherwise the result carries the Reader's first error.
enum RecordType : uint8_t {
  kSerializedStreamHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
  kMethodCall = 21,
  kMethodReturn = 22,
};

// These codes describe declared member types and the elements of a BinaryArray. Their numbering is
// separate from RecordType: 3 is a system class here but a class record there.
enum BinaryType : uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};

constexpr uint8_t kInt32 = 8;  // PrimitiveTypeEnumeration

// Ids the encoder gives out; arrays take 3, 4 and 5 at most. The decoder does not rely on these
// numbers and follows whatever ids the stream uses.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstArrayId = 3;

constexpr int kMemberCount = 6;
// The position in this list is the slot number used throughout: it indexes kIsArray and members_,
// and Run and EncodeSaveInto spell out the values in the same order. A change here has to be made
// in all of them.
constexpr std::array<std::string_view, kMemberCount> kMemberNames = {
    "sMoney", "sTrains", "sTrain", "levelIndex", "totalStars", "levelOpen"};
constexpr std::array<bool, kMemberCount> kIsArray = {false, true, false, false, true, true};

// The byte comes from the file, so it may match no enumerator: 9 gives "record MemberReference
// (9)", 18 gives "unknown record type 18".
std::string RecordName(uint8_t type) {
  static const std::map<uint8_t, const char*> names = {
      {kSerializedStreamHeader, "SerializationHeaderRecord"},
      {kClassWithId, "ClassWithId"},
      {kSystemClassWithMembers, "SystemClassWithMembers"},
      {kClassWithMembers, "ClassWithMembers"},
      {kSystemClassWithMembersAndTypes, "SystemClassWithMembersAndTypes"},
      {kClassWithMembersAndTypes, "ClassWithMembersAndTypes"},
      {kBinaryObjectString, "BinaryObjectString"},
      {kBinaryArray, "BinaryArray"},
      {kMemberPrimitiveTyped, "MemberPrimitiveTyped"},
      {kMemberReference, "MemberReference"},
      {kObjectNull, "ObjectNull"},
      {kMessageEnd, "MessageEnd"},
      {kBinaryLibrary, "BinaryLibrary"},
      {kObjectNullMultiple256, "ObjectNullMultiple256"},
      {kObjectNullMultiple, "ObjectNullMultiple"},
      {kArraySinglePrimitive, "ArraySinglePrimitive"},
      {kArraySingleObject, "ArraySingleObject"},
      {kArraySingleString, "ArraySingleString"},
      {kMethodCall, "BinaryMethodCall"},
      {kMethodReturn, "BinaryMethodReturn"},
  };
  const auto it = names.find(type);
  if (it == names.end()) return "unknown record type " + std::to_string(type);
  return std::string("record ") + it->second + " (" + std::to_string(type) + ")";
}

std::string BinaryTypeName(uint8_t type) {
  static const char* const names[] = {"Primitive", "String",      "Object",      "SystemClass",
                                      "Class",     "ObjectArray", "StringArray", "PrimitiveArray"};
  if (type < std::size(names)) return names[type];
  return "unknown type " + std::to_string(type);
}

std::string PrimitiveName(uint8_t type) {
  // Indexed by the type code. The null entries keep the later names in place for codes 0 and 4, so
  // a lookup has to test for null as well as for range.
  static const char* const names[] = {nullptr,   "Boolean", "Byte",     "Char",     nullptr,
                                      "Decimal", "Double",  "Int16",    "Int32",    "Int64",
                                      "SByte",   "Single",  "TimeSpan", "DateTime", "UInt16",
                                      "UInt32",  "UInt64",  "Null",     "String"};
  if (type < std::size(names) && names[type]) return names[type];
  return "unknown primitive type " + std::to_string(type);
}

// Text from the file goes into messages; keep it short and printable.
std::string Printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < 64; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The single quote is escaped too, because the messages put this text between single quotes. A
    // line feed comes out as \x0A.
    if (c >= 0x20 && c < 0x7F && c != '\'') {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // The limit counts input bytes, not output characters: 64 escaped bytes make 256 characters
  // before the dots.
  if (text.size() > 64) out += "...";
  return out;
}

// Appends to a buffer it holds by reference, so the buffer must outlive the Writer. Construction
// empties the buffer but leaves its capacity for reuse.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
  void Byte(uint8_t v) { out_.push_back(v); }
  void Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    // Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00. Going
    // through uint32_t makes a negative value shift as its plain bit pattern, so -1 becomes four
    // FF bytes.
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(u >> shift));
  }
  void String(std::string_view text) {
    auto length = static_cast<uint32_t>(text.size());
    // The length goes out seven bits at a time, lowest first, with the high bit set while more
    // follow: 300 becomes AC 02. The loop runs at least once, so an empty text still writes its
    // single 00 byte.
    do {
      const auto low = static_cast<uint8_t>(length & 0x7F);
      length >>= 7;
      Byte(length ? static_cast<uint8_t>(low | 0x80) : low);
    } while (length);
    out_.insert(out_.end(), text.begin(), text.end());
  }

 private:
  std::vector<uint8_t>& out_;
};

// A cursor over bytes it does not own. Every read asks Need before moving at_, so at_ stays within
// the span and the subtraction in Left cannot wrap. A failed read returns false with the reason
// kept in error_, and callers just pass the false on.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Offset() const { return at_; }
  size_t Left() const { return bytes_.size() - at_; }
  const std::string& Error() const { return error_; }

  // The first fault is the one reported; later ones are consequences of it.
  bool Fail(size_t offset, const std::string& text) {
    if (error_.empty()) error_ = "offset " + std::to_string(offset) + ": " + text;
    return false;
  }

  // Checks without moving the cursor. Comparing with what is left, rather than adding count to the
  // position, leaves no sum that could overflow.
  bool Need(size_t count, const char* what) {
    if (Left() >= count) return true;
    return Fail(at_, std::string("file ends inside ") + what + " (needs " + std::to_string(count) +
                         " bytes, " + std::to_string(Left()) + " left)");
  }

  bool Byte(uint8_t& v, const char* what) {
    if (!Need(1, what)) return false;
    v = bytes_[at_++];
    return true;
  }

  bool Int32(int32_t& v, const char* what) {
    if (!Need(4, what)) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[at_++]) << (8 * i);
    v = static_cast<int32_t>(u);
    return true;
  }

  bool String(std::string& v, const char* what) {
    const size_t start = at_;
    uint64_t length = 0;
    // Undoes Writer::String's length: AC 02 gives 44 + (2 << 7) = 300. Five bytes can carry 35
    // bits, hence the 64-bit length, and a fifth byte that still announces another is refused.
    for (int i = 0;; ++i) {
      uint8_t b = 0;
      if (!Byte(b, what)) return false;
      length |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) return Fail(start, std::string("length of ") + what + " runs past 5 bytes");
    }
    if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return Fail(start, std::string("length of ") + what + " is out of range");
    // This has to come before the assign: a length the file cannot back up is refused before any
    // memory is taken for it.
    if (!Need(static_cast<size_t>(length), what)) return false;
    v.assign(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<size_t>(length));
    at_ += static_cast<size_t>(length);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  std::string error_;
};

// What is known about one member, filled in by stages: ReadClass sets present, ReadMemberTypes the
// declared type, ReadMemberValue the value or reference, and ResolveReferences the array behind a
// reference. A class record without type information leaves binaryType at kObject, so its values
// are read as records.
struct MemberValue {
  bool present = false;
  uint8_t binaryType = kObject;  // kObject: the value comes as a record
  int32_t value = 0;
  bool isReference = false;
  int32_t referenceId = 0;
  size_t offset = 0;
  IntArray array;  // inline array, or the resolved reference; null for ObjectNull
};

struct StoredObject {
  IntArray array;    // null when the object is not an Int32 array
  const char* kind;  // for messages about references to it
};

// Serves a single Run: the cursor is not rewound, and the members and id tables keep what they
// have collected.
class Decoder {
 public:
  explicit Decoder(std::span<const uint8_t> bytes) : r_(bytes) {}

  SaveDecodeResult Run() {
    SaveDecodeResult result;
    if (ReadHeader() && ReadUntilRoot() && ReadTrailingRecords() && ResolveReferences()) {
      Save save;
      save.sMoney = members_[0].value;
      // The pointer is passed on, not the contents, so members that referred to one object in the
      // stream share one array in the Save.
      save.sTrains = members_[1].array;
      save.sTrain = members_[2].value;
      save.levelIndex = members_[3].value;
      save.totalStars = members_[4].array;
      save.levelOpen = members_[5].array;
      result.save = std::move(save);
    } else {
      result.error = r_.Error();
    }
    // Filled in on failure as well, provided the class record got as far as naming a known
    // library; otherwise it is empty.
    result.libraryName = libraryName_;
    return result;
  }

 private:
  bool ReadHeader() {
    uint8_t type = 0;
    if (!r_.Byte(type, "the header record")) return false;
    if (type != kSerializedStreamHeader)
      return r_.Fail(0, "expected the header record (0), found " + RecordName(type));
    int32_t headerId = 0, major = 0, minor = 0;
    // rootId_ is kept for ReadClass to compare with the class record's own id. The header id is
    // read only to step past it.
    if (!r_.Int32(rootId_, "the header record") || !r_.Int32(headerId, "the header record") ||
        !r_.Int32(major, "the header record") || !r_.Int32(minor, "the header record"))
      return false;
    if (major != 1 || minor != 0)
      return r_.Fail(0, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                            " is not 1.0");
    return true;
  }

  // Library records may come first, in any number, but the first class record met has to be the
  // root. The offset is taken before the type byte, so an error points at the start of the record.
  bool ReadUntilRoot() {
    while (true) {
      const size_t at = r_.Offset();
      uint8_t type = 0;
      if (!r_.Byte(type, "a record type")) return false;
      switch (type) {
        case kBinaryLibrary:
          if (!ReadLibrary()) return false;
          continue;
        case kClassWithMembersAndTypes:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembers:
        case kSystemClassWithMembers:
          return ReadClass(type, at);
        default:
          return r_.Fail(at, "expected the root object's class record, found " + RecordName(type));
      }
    }
  }

  bool ReadLibrary() {
    int32_t id = 0;
    std::string name;
    if (!r_.Int32(id, "a BinaryLibrary record") || !r_.String(name, "a library name")) return false;
    libraries_[id] = std::move(name);
    return true;
  }

  // Accepts the six members in any order, but each exactly once and no others. The record type
  // decides whether member types and a library id follow the names; the values come last in either
  // case.
  bool ReadClass(uint8_t type, size_t at) {
    const bool withTypes =
        type == kClassWithMembersAndTypes || type == kSystemClassWithMembersAndTypes;
    const bool withLibrary = type == kClassWithMembersAndTypes || type == kClassWithMembers;
    int32_t objectId = 0, memberCount = 0;
    std::string className;
    if (!r_.Int32(objectId, "the class record") || !r_.String(className, "the class name"))
      return false;
    if (className != "Save")
      return r_.Fail(at, "root object is of class '" + Printable(className) + "', not Save");
    if (objectId != rootId_)
      return r_.Fail(at, "class record has object id " + std::to_string(objectId) +
                             " but the header names " + std::to_string(rootId_) + " as the root");
    if (!r_.Int32(memberCount, "the class record")) return false;
    // Each member needs at least a one-byte name, so this bounds the allocation below.
    if (memberCount < 0 || static_cast<size_t>(memberCount) > r_.Left())
      return r_.Fail(at, "member count " + std::to_string(memberCount) + " does not fit the " +
                             std::to_string(r_.Left()) + " bytes left");

    // slots[i] is the kMemberNames index of the i-th member in the file. Types and values follow
    // the file's order, so if levelOpen is listed first, slots[0] is 5 and the first type and
    // first value both go to members_[5].
    std::vector<int> slots;
    slots.reserve(static_cast<size_t>(memberCount));
    for (int32_t i = 0; i < memberCount; ++i) {
      const size_t nameAt = r_.Offset();
      std::string name;
      if (!r_.String(name, "a member name")) return false;
      int slot = -1;
      for (int s = 0; s < kMemberCount; ++s) {
        if (kMemberNames[static_cast<size_t>(s)] == name) slot = s;
      }
      if (slot < 0) return r_.Fail(nameAt, "class Save has no member '" + Printable(name) + "'");
      if (members_[static_cast<size_t>(slot)].present)
        return r_.Fail(nameAt, "member '" + name + "' appears twice");
      members_[static_cast<size_t>(slot)].present = true;
      slots.push_back(slot);
    }
    // Unknown and repeated names have already been refused, so passing this check means slots
    // holds exactly the six members.
    for (int s = 0; s < kMemberCount; ++s) {
      if (!members_[static_cast<size_t>(s)].present)
        return r_.Fail(at, "class Save lacks member '" +
                               std::string(kMemberNames[static_cast<size_t>(s)]) + "'");
    }

    if (withTypes && !ReadMemberTypes(slots)) return false;
    if (withLibrary) {
      const size_t libraryAt = r_.Offset();
      int32_t libraryId = 0;
      if (!r_.Int32(libraryId, "the class record")) return false;
      const auto it = libraries_.find(libraryId);
      if (it == libraries_.end())
        return r_.Fail(libraryAt, "class Save names library " + std::to_string(libraryId) +
                                      ", which no earlier BinaryLibrary record defines");
      libraryName_ = it->second;
    }
    // Entering the root under its id makes Register refuse an array that reuses the id, and lets
    // ResolveReferences say what a member pointing at the root has hit. No object has been stored
    // before this, so the assignment replaces nothing.
    objects_[objectId] = {nullptr, "the Save object"};

    for (int slot : slots) {
      if (!ReadMemberValue(slot)) return false;
    }
    return true;
  }

  // The stream lists all the type codes first and only then the extra information of those that
  // have some, so this takes two passes over the members.
  bool ReadMemberTypes(const std::vector<int>& slots) {
    const size_t typesAt = r_.Offset();
    if (!r_.Need(slots.size(), "the member types")) return false;
    std::vector<uint8_t> types(slots.size());
    // The results can be ignored because Need has just confirmed that all these bytes are there.
    for (uint8_t& t : types) r_.Byte(t, "the member types");
    for (size_t i = 0; i < slots.size(); ++i) {
      MemberValue& member = members_[static_cast<size_t>(slots[i])];
      const std::string name(kMemberNames[static_cast<size_t>(slots[i])]);
      const bool isArray = kIsArray[static_cast<size_t>(slots[i])];
      const size_t infoAt = r_.Offset();
      uint8_t primitive = 0;
      std::string ignored;
      int32_t ignoredId = 0;
      // The extra information differs by type: one primitive code, a class name, a class name with
      // a library id, or nothing. It has to be consumed in step, or the next member's information
      // would be read from the wrong place.
      switch (types[i]) {
        case kPrimitive:
        case kPrimitiveArray:
          if (!r_.Byte(primitive, "the member type information")) return false;
          break;
        case kSystemClass:
          if (!r_.String(ignored, "the member type information")) return false;
          break;
        case kClass:
          if (!r_.String(ignored, "the member type information") ||
              !r_.Int32(ignoredId, "the member type information"))
            return false;
          break;
        case kString:
        case kObject:
        case kObjectArray:
        case kStringArray:
          break;
        default:
          return r_.Fail(typesAt + i, "member '" + name + "' has " + BinaryTypeName(types[i]));
      }
      const uint8_t wanted = isArray ? kPrimitiveArray : kPrimitive;
      // Object fits any member, since its value then arrives as a record that states its own type.
      // Otherwise both codes must match: sMoney as Primitive with code 8 passes, while code 9 is
      // reported as "Primitive of Int64".
      const bool fits = types[i] == kObject || (types[i] == wanted && primitive == kInt32);
      if (!fits) {
        std::string declared = BinaryTypeName(types[i]);
        if (types[i] == kPrimitive || types[i] == kPrimitiveArray)
          declared += " of " + PrimitiveName(primitive);
        // When the type code itself is right, the fault lies in the primitive code after it, so
        // the offset points there instead.
        return r_.Fail(types[i] == wanted ? infoAt : typesAt + i,
                       "member '" + name + "' is declared " + declared + ", expected " +
                           (isArray ? "PrimitiveArray of Int32" : "Primitive Int32"));
      }
      member.binaryType = types[i];
    }
    return true;
  }

  bool ReadMemberValue(int slot) {
    MemberValue& member = members_[static_cast<size_t>(slot)];
    const std::string name(kMemberNames[static_cast<size_t>(slot)]);
    const bool isArray = kIsArray[static_cast<size_t>(slot)];
    member.offset = r_.Offset();
    // A member declared Primitive has no record type byte in front, just the four bytes of the
    // number.
    if (member.binaryType == kPrimitive) return r_.Int32(member.value, "a member value");

    // Anything else comes as a record, possibly after library records, which are taken in and
    // skipped over. The member's offset moves along so that it ends up on the record that holds
    // the value.
    while (true) {
      const size_t at = r_.Offset();
      member.offset = at;
      uint8_t type = 0;
      if (!r_.Byte(type, "a member value")) return false;
      if (type == kBinaryLibrary) {
        if (!ReadLibrary()) return false;
        continue;
      }
      // An integer declared as Object carries its type with it: 08 08 05 00 00 00 is the record
      // type, the Int32 code and the value 5.
      if (!isArray && type == kMemberPrimitiveTyped) {
        uint8_t primitive = 0;
        if (!r_.Byte(primitive, "a member value")) return false;
        if (primitive != kInt32)
          return r_.Fail(
              at, "member '" + name + "' holds a " + PrimitiveName(primitive) + ", expected Int32");
        return r_.Int32(member.value, "a member value");
      }
      // Only the id is noted, because the array it names may come later in the stream.
      if (isArray && type == kMemberReference) {
        member.isReference = true;
        return r_.Int32(member.referenceId, "a MemberReference record");
      }
      // The array pointer stays null, which is how a Save represents an absent array.
      if (isArray && type == kObjectNull) return true;
      if (isArray && (type == kArraySinglePrimitive || type == kBinaryArray)) {
        member.array = ReadArray(type, at);
        return member.array != nullptr;
      }
      return r_.Fail(at, "member '" + name + "' holds " + RecordName(type) + ", expected " +
                             (isArray ? "an Int32 array, a reference or null" : "an Int32"));
    }
  }

  // Reads either kind of array record, whose type byte is already consumed, and registers the
  // result under its id. A null return means an error has been recorded; an empty array is a valid
  // pointer to an empty vector.
  IntArray ReadArray(uint8_t type, size_t at) {
    int32_t id = 0, length = 0;
    const char* what =
        type == kArraySinglePrimitive ? "an ArraySinglePrimitive record" : "a BinaryArray record";
    if (!r_.Int32(id, what)) return nullptr;
    const std::string label = "array " + std::to_string(id);
    if (type == kArraySinglePrimitive) {
      uint8_t primitive = 0;
      if (!r_.Int32(length, what) || !r_.Byte(primitive, what)) return nullptr;
      if (primitive != kInt32) {
        r_.Fail(at, label + " holds " + PrimitiveName(primitive) + " elements, expected Int32");
        return nullptr;
      }
    } else {
      uint8_t arrayType = 0, elementType = 0, primitive = 0;
      int32_t rank = 0;
      if (!r_.Byte(arrayType, what) || !r_.Int32(rank, what)) return nullptr;
      // A Save only holds zero-based one-dimensional arrays; anything else is some other object.
      if (arrayType != 0 || rank != 1) {
        r_.Fail(at, label + " is a BinaryArray of shape " + std::to_string(arrayType) +
                        " and rank " + std::to_string(rank) +
                        ", expected a single one-dimensional array");
        return nullptr;
      }
      // Shape 0 with rank 1 has exactly one length and no lower bounds, which is why a single
      // Int32 is read here.
      if (!r_.Int32(length, what) || !r_.Byte(elementType, what)) return nullptr;
      if (elementType != kPrimitive) {
        r_.Fail(at, label + " holds " + BinaryTypeName(elementType) + " elements, expected Int32");
        return nullptr;
      }
      if (!r_.Byte(primitive, what)) return nullptr;
      if (primitive != kInt32) {
        r_.Fail(at, label + " holds " + PrimitiveName(primitive) + " elements, expected Int32");
        return nullptr;
      }
    }
    if (length < 0) {
      r_.Fail(at, label + " has negative length " + std::to_string(length));
      return nullptr;
    }
    // The product is taken in 64 bits because 1073741824 elements times 4 would wrap to 0 in 32.
    // Checking it before the allocation keeps the array no larger than the bytes that remain, and
    // lets the reads below go unchecked.
    const uint64_t bytes = static_cast<uint64_t>(length) * 4;
    if (bytes > r_.Left()) {
      r_.Fail(at, label + " claims " + std::to_string(length) + " elements but only " +
                      std::to_string(r_.Left()) + " bytes are left");
      return nullptr;
    }
    auto array = std::make_shared<std::vector<int32_t>>(static_cast<size_t>(length));
    for (int32_t& v : *array) r_.Int32(v, what);
    if (!Register(id, {array, "an array"}, at)) return nullptr;
    return array;
  }

  // emplace leaves an existing entry alone and reports it, so a second object with a known id is
  // an error and cannot replace the first.
  bool Register(int32_t id, StoredObject object, size_t at) {
    if (!objects_.emplace(id, object).second)
      return r_.Fail(at, "object id " + std::to_string(id) + " is used twice");
    return true;
  }

  // Collects the objects stored after the root until MessageEnd, which is required and must be the
  // last byte. The test for remaining bytes also guarantees that the type byte can be read.
  bool ReadTrailingRecords() {
    while (true) {
      const size_t at = r_.Offset();
      if (r_.Left() == 0) return r_.Fail(at, "stream ends without MessageEnd");
      uint8_t type = 0;
      r_.Byte(type, "a record type");
      switch (type) {
        case kMessageEnd:
          if (r_.Left() != 0)
            return r_.Fail(r_.Offset(), std::to_string(r_.Left()) + " bytes follow MessageEnd");
          return true;
        case kBinaryLibrary:
          if (!ReadLibrary()) return false;
          break;
        case kArraySinglePrimitive:
        case kBinaryArray:
          if (!ReadArray(type, at)) return false;
          break;
        // No member can use a string, but its id is registered so that duplicates are noticed and
        // a reference to it is reported as "a string" rather than as a missing object.
        case kBinaryObjectString: {
          int32_t id = 0;
          std::string ignored;
          if (!r_.Int32(id, "a BinaryObjectString record") ||
              !r_.String(ignored, "a string value") || !Register(id, {nullptr, "a string"}, at))
            return false;
          break;
        }
        default:
          return r_.Fail(at, "unexpected " + RecordName(type));
      }
    }
  }

  bool ResolveReferences() {
    for (int s = 0; s < kMemberCount; ++s) {
      MemberValue& member = members_[static_cast<size_t>(s)];
      if (!member.isReference) continue;
      const std::string name(kMemberNames[static_cast<size_t>(s)]);
      const auto it = objects_.find(member.referenceId);
      if (it == objects_.end())
        return r_.Fail(member.offset, "member '" + name + "' refers to object " +
                                          std::to_string(member.referenceId) +
                                          ", which the stream lacks");
      // The root and strings are stored with a null array, so this one test tells them from
      // arrays, including empty ones.
      if (!it->second.array)
        return r_.Fail(member.offset, "member '" + name + "' refers to object " +
                                          std::to_string(member.referenceId) + ", which is " +
                                          it->second.kind + ", not an Int32 array");
      member.array = it->second.array;
    }
    return true;
  }

  Reader r_;
  int32_t rootId_ = 0;
  std::array<MemberValue, kMemberCount> members_{};
  std::map<int32_t, std::string> libraries_;
  // Root, arrays and strings share this one set of ids. Libraries are kept in their own map, so a
  // library and an object may have the same number.
  std::map<int32_t, StoredObject> objects_;
  std::string libraryName_;
};

}  // namespace

std::vector<uint8_t> EncodeSave(const Save& save) {
  std::vector<uint8_t> bytes;
  EncodeSaveInto(save, bytes);
  return bytes;
}

// Replaces whatever out held. Passing the same vector again saves allocations once it has grown
// large enough.
void EncodeSaveInto(const Save& save, std::vector<uint8_t>& out) {
  Writer w(out);
  w.Byte(kSerializedStreamHeader);
  w.Int32(kRootId);
  w.Int32(-1);  // header id
  w.Int32(1);   // major version
  w.Int32(0);   // minor version

  // The library goes before the class record, which names it by id; ReadClass accepts only a
  // library it has already seen.
  w.Byte(kBinaryLibrary);
  w.Int32(kLibraryId);
  w.String(kSaveLibraryName);

  w.Byte(kClassWithMembersAndTypes);
  w.Int32(kRootId);
  w.String("Save");
  w.Int32(kMemberCount);
  for (std::string_view name : kMemberNames) w.String(name);
  // First the six type codes, then one extra byte for each. Both types used here take a primitive
  // code as that extra, and it is Int32 in every case.
  for (bool isArray : kIsArray) w.Byte(isArray ? kPrimitiveArray : kPrimitive);
  for (int i = 0; i < kMemberCount; ++i) w.Byte(kInt32);
  w.Int32(kLibraryId);

  // Identity, not contents, decides sharing: two members holding one array get one id.
  // At most the three array members, so no list is allocated for them.
  std::array<const std::vector<int32_t>*, 3> arrays{};
  size_t arrayCount = 0;
  // Writes a null record or a reference, giving an array the next id when it is first met. If
  // sTrains and totalStars hold one array and levelOpen another, the ids written are 3, 3 and 4.
  // The raw pointers stay valid because save keeps the arrays alive.
  const auto reference = [&](const IntArray& array) {
    if (!array) {
      w.Byte(kObjectNull);
      return;
    }
    size_t index = 0;
    while (index < arrayCount && arrays[index] != array.get()) ++index;
    if (index == arrayCount) arrays[arrayCount++] = array.get();
    w.Byte(kMemberReference);
    w.Int32(kFirstArrayId + static_cast<int32_t>(index));
  };
  // Order and form must match the names and types declared above: the integers go out as four bare
  // bytes because they were declared Primitive.
  w.Int32(save.sMoney);
  reference(save.sTrains);
  w.Int32(save.sTrain);
  w.Int32(save.levelIndex);
  reference(save.totalStars);
  reference(save.levelOpen);

  // The list index gives the id again, so each array gets the number its references used. A shared
  // array is written once, and an empty one is written with length 0, which keeps it distinct from
  // an absent one.
  for (size_t i = 0; i < arrayCount; ++i) {
    const std::vector<int32_t>& values = *arrays[i];
    assert(values.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    w.Byte(kArraySinglePrimitive);
    w.Int32(kFirstArrayId + static_cast<int32_t>(i));
    w.Int32(static_cast<int32_t>(values.size()));
    w.Byte(kInt32);
    for (int32_t v : values) w.Int32(v);
  }
  w.Byte(kMessageEnd);
}

// The bytes need to live only for the length of the call: the arrays and texts in the result are
// copies.
SaveDecodeResult DecodeSave(std::span<const uint8_t> bytes) {
  return Decoder(bytes).Run();
}

}  // namespace railslide
