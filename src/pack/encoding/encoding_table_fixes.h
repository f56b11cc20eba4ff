#pragma once
// Where ICU 72's conversion tables differ from what the pack library means to read and write, and
// the per-character corrections applied around ICU for them. Each keeps a subtitle's text what
// glibc's iconv, which the library used before, made of it, where that was the better reading:
// - GB18030: 24 characters (vertical punctuation, a few ideographs) that the 2005 table still
//   put in the private use area and that Unicode gives their own code points since; glibc, ICU 73
//   and GB18030-2022 read and write them at those code points. Drop this when ICU moves past 72.
// - Shift_JIS and code page 437 (zip's names): ICU's tables (IBM's forms) permute the control
//   bytes 0x1A, 0x1C and 0x7F; Windows and glibc do not. And 437's 0xE6 is the micro sign there,
//   not the Greek letter mu.
// - Big5 and EUC-KR: bytes of the user-defined areas (and 0xFF) become private-use characters no
//   font draws, and a lone 0x80 a C1 control; they read as undefined, as text that was not Big5
//   or EUC-KR after all should.
// - Windows-1252: the five bytes the code page leaves undefined read as undefined, not as C1
//   controls.
namespace varneth::pack {

enum class TableFix { None, Gb18030, ShiftJis, Cp437, NoPrivateUse, NoC1Controls };

// The fix for one of ICU's encoding names as ConverterName gives them.
TableFix TableFixFor(const char* icuName);

// What a code point ICU decoded becomes: itself, its proper form, or U+FFFD where the bytes count
// as undefined.
char32_t FixDecoded(TableFix fix, char32_t c);

// What ICU is handed to encode a character, or U+FFFD when the character has no place in the
// encoding (and must not be given one of ICU's).
char32_t FixForEncoding(TableFix fix, char32_t c);

}  // namespace varneth::pack
