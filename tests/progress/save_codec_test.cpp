// The save file format: the exact bytes written, the forms read, and the streams refused.
#include "progress/save_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/progress/nrbf_builder.h"

namespace railslide {
namespace {

using testing::kSaveMembers;
using testing::Nrbf;

// Checks EncodeSave and DecodeSave against streams whose bytes are known in advance. One object is
// spelled out twice, as raw hex and as a Save: encoding it must give those bytes, and other
// accepted layouts must decode to its values. Refusals run from a table that pairs a stream with a
// fragment of the message it must cause. Arrays are held through pointers, so the tests tell apart
// a null array, an empty one and one shared by two members. Hex turns spelled-out bytes into a
// vector, skipping spaces and taking two digits at a time.
std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The class record and the arrays are plain hex, not built with Nrbf, so a mistake in the builder
// cannot hide the same mistake in the encoder. Only the library record goes through the builder,
// with its text taken from kSaveLibraryName.
std::vector<uint8_t> WorkedExampleBytes() {
  std::vector<uint8_t> bytes = Hex("00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00");
  Nrbf library;
  library.Library(2, kSaveLibraryName);
  bytes.insert(bytes.end(), library.bytes.begin(), library.bytes.end());
  // The second part reads: sMoney 7, sTrains is object 3, sTrain 0, levelIndex 1, totalStars is
  // object 4, levelOpen is object 5. The three 0F records that follow define those objects, and 0B
  // ends the stream.
  for (const char* part :
       {"05 01 00 00 00 04 53 61 76 65 06 00 00 00 06 73 4D 6F 6E 65 79 07 73 54 72 61 69 6E 73 06 "
        "73 54 72 61 69 6E 0A 6C 65 76 65 6C 49 6E 64 65 78 0A 74 6F 74 61 6C 53 74 61 72 73 09 6C "
        "65 76 65 6C 4F 70 65 6E 00 07 00 00 07 07 08 08 08 08 08 08 02 00 00 00",
        "07 00 00 00 09 03 00 00 00 00 00 00 00 01 00 00 00 09 04 00 00 00 09 05 00 00 00",
        "0F 03 00 00 00 02 00 00 00 08 01 00 00 00 00 00 00 00",
        "0F 04 00 00 00 03 00 00 00 08 03 00 00 00 00 00 00 00 00 00 00 00",
        "0F 05 00 00 00 03 00 00 00 08 01 00 00 00 01 00 00 00 00 00 00 00", "0B"}) {
    const std::vector<uint8_t> p = Hex(part);
    bytes.insert(bytes.end(), p.begin(), p.end());
  }
  return bytes;
}

// The object that WorkedExampleBytes spells out; change one and the other must follow.
Save WorkedExample() {
  Save s;
  s.sMoney = 7;
  s.sTrains = MakeIntArray({1, 0});
  s.sTrain = 0;
  s.levelIndex = 1;
  s.totalStars = MakeIntArray({3, 0, 0});
  s.levelOpen = MakeIntArray({1, 1, 0});
  return s;
}

// Contents and absence compared; sharing is checked where a test is about it.
void ExpectSameValues(const Save& a, const Save& b) {
  EXPECT_EQ(a.sMoney, b.sMoney);
  EXPECT_EQ(a.sTrain, b.sTrain);
  EXPECT_EQ(a.levelIndex, b.levelIndex);
  // The null check is an ASSERT because the contents are dereferenced next. Inside the lambda it
  // ends only this one comparison, so the other arrays are still checked.
  const auto same = [](const IntArray& x, const IntArray& y, const char* name) {
    ASSERT_EQ(x == nullptr, y == nullptr) << name;
    if (x) {
      EXPECT_EQ(*x, *y) << name;
    }
  };
  same(a.sTrains, b.sTrains, "sTrains");
  same(a.totalStars, b.totalStars, "totalStars");
  same(a.levelOpen, b.levelOpen, "levelOpen");
}

TEST(SaveCodec, WorkedExampleRoundTripsByteForByte) {
  const std::vector<uint8_t> expected = WorkedExampleBytes();
  EXPECT_EQ(EncodeSave(WorkedExample()), expected);

  const SaveDecodeResult decoded = DecodeSave(expected);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.libraryName, kSaveLibraryName);
  ExpectSameValues(*decoded.save, WorkedExample());
  // Encoding what was decoded must give the same bytes, so a load followed by a save leaves the
  // file unchanged.
  EXPECT_EQ(EncodeSave(*decoded.save), expected);
}

TEST(SaveCodec, IdsFollowFirstReferenceAndSharedArraysAreWrittenOnce) {
  const IntArray shared = MakeIntArray({2, -1});
  Save s;
  s.sMoney = -5;
  s.sTrains = nullptr;
  s.sTrain = std::numeric_limits<int32_t>::min();
  s.levelIndex = -1;
  s.totalStars = shared;
  s.levelOpen = shared;

  Nrbf expected;
  expected.Header().Library(2, kSaveLibraryName).TypedClass(kSaveMembers);
  // Ids 1 and 2 belong to the object and the library, so the first array gets 3. The null sTrains
  // takes no id, and totalStars and levelOpen both refer to 3, whose array is written once after
  // the members.
  expected.I32(-5).Null().I32(std::numeric_limits<int32_t>::min()).I32(-1).Ref(3).Ref(3);
  expected.Array(3, {2, -1}).End();
  const std::vector<uint8_t> bytes = EncodeSave(s);
  EXPECT_EQ(bytes, expected.bytes);

  const SaveDecodeResult decoded = DecodeSave(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ExpectSameValues(*decoded.save, s);
  EXPECT_EQ(decoded.save->totalStars, decoded.save->levelOpen) << "sharing lost on reading";
}

TEST(SaveCodec, EmptyAndAbsentArraysStayDistinct) {
  Save s;
  s.sTrains = MakeIntArray({});
  s.totalStars = nullptr;
  s.levelOpen = MakeIntArray({});  // equal contents, separate arrays: two ids
  Nrbf expected;
  expected.Header().Library(2, kSaveLibraryName).TypedClass(kSaveMembers);
  // sTrains takes id 3 and levelOpen id 4, with the null between them using none. Each empty array
  // still gets its own record of length 0.
  expected.I32(0).Ref(3).I32(0).I32(0).Null().Ref(4).Array(3, {}).Array(4, {}).End();
  EXPECT_EQ(EncodeSave(s), expected.bytes);

  const SaveDecodeResult decoded = DecodeSave(expected.bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ExpectSameValues(*decoded.save, s);
  EXPECT_NE(decoded.save->sTrains, decoded.save->levelOpen);
}

// Streams other writers may produce for the same object.
TEST(SaveCodec, ReadsOtherLegitimateForms) {
  struct Case {
    const char* name;
    Nrbf stream;
  };
  std::vector<Case> cases;
  {
    Nrbf n;  // members in another order, ids not from 3, arrays out of id order, two libraries
    n.Header(9)
        .Library(4, "Elsewhere")
        .Library(5, "x")
        .TypedClass({"levelOpen", "sMoney", "totalStars", "sTrain", "sTrains", "levelIndex"},
                    "Save", 9, 4);
    // Values follow the order the class declares, so 40 is levelOpen, 20 totalStars and 30
    // sTrains. The reader has to match members by name and arrays by id, since neither position
    // nor number helps here.
    n.Ref(40).I32(7).Ref(20).I32(0).Ref(30).I32(1);
    n.Array(40, {1, 1, 0}).Library(6, "late").Array(20, {3, 0, 0}).Array(30, {1, 0}).End();
    cases.push_back({"reordered", n});
  }
  {
    Nrbf n;  // no member types: values as typed primitives and records
    n.Header().Library().UntypedClass(kSaveMembers);
    n.Typed(7).Ref(3).Typed(0).Typed(1).Ref(4).Ref(5);
    n.Array(3, {1, 0}).Array(4, {3, 0, 0}).Array(5, {1, 1, 0}).End();
    cases.push_back({"untyped", n});
  }
  {
    Nrbf n;  // arrays inline in the member values, one as a BinaryArray
    n.Header().Library().TypedClass(kSaveMembers);
    n.I32(7).Array(3, {1, 0}).I32(0).I32(1).BinaryArray(4, {3, 0, 0}).Array(5, {1, 1, 0}).End();
    cases.push_back({"inline", n});
  }
  {
    Nrbf n;  // BinaryArray records after the object; an unreferenced string record
    n.Header().Library().TypedClass(kSaveMembers);
    n.I32(7).Ref(3).I32(0).I32(1).Ref(4).Ref(5);
    n.BinaryArray(3, {1, 0})
        .U8(6)
        .I32(8)
        .Str("note")
        .BinaryArray(4, {3, 0, 0})
        .Array(5, {1, 1, 0})
        .End();
    cases.push_back({"binary arrays", n});
  }
  {
    Nrbf n;  // a system class with types: same layout, no library
    // Record 4 is laid out as record 5 without the closing library id, so it is written out by
    // hand here; the type bytes follow the order of kSaveMembers.
    n.Header().U8(4).I32(1).Str("Save").I32(6);
    for (std::string_view m : kSaveMembers) n.Str(m);
    n.U8(0).U8(7).U8(0).U8(0).U8(7).U8(7);
    for (int i = 0; i < 6; ++i) n.U8(8);
    n.I32(7).Ref(3).I32(0).I32(1).Ref(4).Ref(5);
    n.Array(3, {1, 0}).Array(4, {3, 0, 0}).Array(5, {1, 1, 0}).End();
    cases.push_back({"system class", n});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SaveDecodeResult decoded = DecodeSave(c.stream.bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ExpectSameValues(*decoded.save, WorkedExample());
  }
}

TEST(SaveCodec, InlineArrayCanBeReferencedByALaterMember) {
  Nrbf n;
  n.Header().Library().TypedClass(kSaveMembers);
  // sTrains defines object 7 in place and totalStars then refers back to it, so inline arrays must
  // be known by their ids just like those after the object.
  n.I32(1).Array(7, {1, 2}).I32(0).I32(0).Ref(7).Null().End();
  const SaveDecodeResult decoded = DecodeSave(n.bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.save->sTrains, decoded.save->totalStars);
  EXPECT_EQ(decoded.save->levelOpen, nullptr);
}

// Each refused stream is named by a fragment of its message; every message carries an offset.
TEST(SaveCodec, RefusesBrokenOrForeignStreams) {
  struct Case {
    const char* expectedError;
    Nrbf stream;
  };
  // The return type is deduced without a reference, so callers get a copy. The End() they chain
  // goes to that copy, which is what the case stores, while n itself stays without it.
  const auto body = [](Nrbf& n) {  // valid values and arrays after a standard class record
    n.I32(7)
        .Ref(3)
        .I32(0)
        .I32(1)
        .Ref(4)
        .Ref(5)
        .Array(3, {1, 0})
        .Array(4, {3, 0, 0})
        .Array(5, {1, 1, 0});
    return n;
  };
  const auto standard = [&] {
    Nrbf n;
    n.Header().Library().TypedClass(kSaveMembers);
    return n;
  };
  std::vector<Case> cases;
  cases.push_back({"expected the header record", Nrbf().U8(5)});
  {
    Nrbf n;
    // Byte 9 follows the record type and two four-byte ids: 1 + 4 + 4. It is the low byte of the
    // major version.
    n.Header().bytes[9] = 2;
    cases.push_back({"format version 2.0", n});
  }
  {
    Nrbf n;
    n.Header().Library().TypedClass(kSaveMembers, "Player");
    cases.push_back({"root object is of class 'Player', not Save", body(n).End()});
  }
  {
    Nrbf n;
    n.Header().Library().TypedClass(kSaveMembers, "Save", 3);
    cases.push_back({"header names 1 as the root", body(n).End()});
  }
  cases.push_back({"record ClassWithId (1)", Nrbf().Header().U8(1).I32(1).I32(2)});
  cases.push_back({"record BinaryMethodCall (21)", Nrbf().Header().U8(21)});
  {
    Nrbf n;
    n.Header().Library().TypedClass(
        {"sMoney", "sTrains", "sTrain", "levelIndex", "totalStars", "coins"});
    cases.push_back({"class Save has no member 'coins'", n});
  }
  {
    Nrbf n;
    n.Header().Library().TypedClass({"sMoney", "sTrains", "sTrain", "levelIndex", "totalStars"});
    cases.push_back({"lacks member 'levelOpen'", n});
  }
  {
    Nrbf n;
    n.Header().Library().TypedClass(
        {"sMoney", "sTrains", "sTrain", "sMoney", "totalStars", "levelOpen"});
    cases.push_back({"member 'sMoney' appears twice", n});
  }
  {
    Nrbf n = standard();
    // Counted back from the end: 4 bytes of library id, then the 6 primitive types, of which
    // sMoney's is the first.
    n.bytes[n.bytes.size() - 4 - 6] = 9;  // sMoney's primitive type: Int64
    cases.push_back({"member 'sMoney' is declared Primitive of Int64", body(n).End()});
  }
  {
    Nrbf n = standard();
    // Six more bytes back lie the member types; adding 1 moves from sMoney to sTrains.
    n.bytes[n.bytes.size() - 4 - 12 + 1] = 6;  // sTrains as a StringArray
    cases.push_back({"member 'sTrains' is declared StringArray", body(n).End()});
  }
  cases.push_back({"names library 2, which no earlier", Nrbf().Header().TypedClass(kSaveMembers)});
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Ref(4).Ref(9).Array(3, {1}).Array(4, {1}).End();
    cases.push_back({"member 'levelOpen' refers to object 9, which the stream lacks", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(1).I32(0).I32(1).Null().Null().End();
    cases.push_back({"refers to object 1, which is the Save object", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().U8(6).I32(3).Str("x").End();
    cases.push_back({"which is a string, not an Int32 array", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Ref(3).Null().Array(3, {1}).Array(3, {2}).End();
    cases.push_back({"object id 3 is used twice", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().U8(15).I32(3).I32(1).U8(2).U8(1).End();
    cases.push_back({"array 3 holds Byte elements, expected Int32", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().U8(15).I32(3).I32(-2).U8(8).End();
    cases.push_back({"array 3 has negative length -2", n});
  }
  {
    Nrbf n = standard();  // a huge count must be refused before anything is allocated
    // After the element type only one Int32 and the end record remain, 4 + 1 = 5 bytes.
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().U8(15).I32(3).I32(0x7FFFFFFF).U8(8).I32(1).End();
    cases.push_back({"array 3 claims 2147483647 elements but only 5 bytes are left", n});
  }
  {
    Nrbf n = standard();
    // Shape 2 is rectangular: rank 2 is followed by two lengths, 1 and 1, so the record is well
    // formed but not a flat list.
    n.I32(7)
        .Ref(3)
        .I32(0)
        .I32(1)
        .Null()
        .Null()
        .U8(7)
        .I32(3)
        .U8(2)
        .I32(2)
        .I32(1)
        .I32(1)
        .U8(0)
        .U8(8)
        .I32(5)
        .End();
    cases.push_back({"array 3 is a BinaryArray of shape 2 and rank 2", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().U8(7).I32(3).U8(0).I32(1).I32(1).U8(2).I32(5).End();
    cases.push_back({"array 3 holds Object elements", n});
  }
  {
    Nrbf n;
    // The length prefix holds 28 bits of ones and then 7 at bit 28, which gives 0x7FFFFFFF, with a
    // single byte of text after it.
    n.Header().U8(12).I32(2).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07).U8('x');
    cases.push_back({"file ends inside a library name (needs 2147483647 bytes, 1 left)", n});
  }
  {
    Nrbf n;
    // Five bytes with the top bit set still ask for a sixth, beyond what a 32-bit length can need.
    n.Header().U8(12).I32(2).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x01);
    cases.push_back({"length of a library name runs past 5 bytes", n});
  }
  {
    Nrbf n;
    n.Header().Library().U8(5).I32(1).Str("Save").I32(1000);
    cases.push_back({"member count 1000 does not fit the 0 bytes left", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().Array(3, {}).U8(42);
    cases.push_back({"unknown record type 42", n});
  }
  {
    Nrbf n = standard();
    // A run of nulls is a known record, but it has no place among the records after the object.
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().Array(3, {}).U8(13).U8(2).End();
    cases.push_back({"unexpected record ObjectNullMultiple256 (13)", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).Ref(3).I32(0).I32(1).Null().Null().Array(3, {});
    cases.push_back({"stream ends without MessageEnd", n});
  }
  {
    Nrbf n = standard();
    cases.push_back({"1 bytes follow MessageEnd", body(n).End().U8(0)});
  }
  {
    Nrbf n;
    n.Header().Library().UntypedClass(kSaveMembers);
    n.Null();
    cases.push_back({"member 'sMoney' holds record ObjectNull (10), expected an Int32", n});
  }
  {
    Nrbf n;
    n.Header().Library().UntypedClass(kSaveMembers);
    n.U8(8).U8(11).I32(0);
    cases.push_back({"member 'sMoney' holds a Single, expected Int32", n});
  }
  {
    Nrbf n;
    n.Header().Library().UntypedClass(kSaveMembers);
    n.Typed(1).Typed(2);
    cases.push_back({"member 'sTrains' holds record MemberPrimitiveTyped (8)", n});
  }
  {
    Nrbf n = standard();
    n.I32(7).U8(16).I32(3).I32(0);
    cases.push_back({"member 'sTrains' holds record ArraySingleObject (16)", n});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedError);
    const SaveDecodeResult decoded = DecodeSave(c.stream.bytes);
    EXPECT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error.find(c.expectedError), std::string::npos) << decoded.error;
    // With position 0, rfind can match only at the start, so the message has to begin with its
    // offset.
    EXPECT_EQ(decoded.error.rfind("offset ", 0), 0u) << decoded.error;
  }
}

TEST(SaveCodec, ForeignTextInMessagesIsEscaped) {
  Nrbf n;
  // The length is given because the name holds a zero byte, where a plain C string would end.
  n.Header().Library().TypedClass(kSaveMembers, std::string_view("Sa\0ve\n", 6));
  const SaveDecodeResult decoded = DecodeSave(n.bytes);
  EXPECT_NE(decoded.error.find("'Sa\\x00ve\\x0A'"), std::string::npos) << decoded.error;
}

TEST(SaveCodec, EveryTruncationIsRefusedWithAMessage) {
  Nrbf inlineForms;
  inlineForms.Header().Library().UntypedClass(kSaveMembers);
  // Covers what the first stream lacks: typed primitives, arrays in place, a BinaryArray and a
  // reference back to an inline array.
  inlineForms.Typed(7).Array(3, {1, 0}).Typed(0).Typed(1).BinaryArray(4, {3, 0, 0}).Ref(3).End();
  for (const std::vector<uint8_t>& full : {WorkedExampleBytes(), inlineForms.bytes}) {
    // The whole stream must decode, or refusing its prefixes would prove nothing. The longest
    // prefix lacks just the end record.
    ASSERT_TRUE(DecodeSave(full).ok());
    for (size_t length = 0; length < full.size(); ++length) {
      const SaveDecodeResult decoded = DecodeSave(std::span(full.data(), length));
      EXPECT_FALSE(decoded.ok()) << "prefix of " << length << " bytes";
      EXPECT_FALSE(decoded.error.empty()) << "prefix of " << length << " bytes";
    }
  }
}

}  // namespace
}  // namespace railslide
