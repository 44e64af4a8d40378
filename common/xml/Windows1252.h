#pragma once

// windows-1252 for a libxml2 built without iconv (the Windows build: Debian has no iconv for
// mingw, and libxml2 alone knows only UTF-8/16, ASCII and ISO-8859-x). It behaves as glibc's
// iconv does under the Linux build: the five bytes that windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) are refused on reading, and a character it lacks is refused on
// writing, which libxml2 then writes as a character reference (&#8364;).
namespace quelvane::xml {

// Registers the handler, and CP1252 as its alias, where libxml2 finds neither; once per process.
void provideWindows1252();

// The handler's two directions, in libxml2's terms (xmlCharEncodingInputFunc and
// xmlCharEncodingOutputFunc): *inlen bytes of `in` are taken, *outlen bytes written to `out`;
// both are set to what was done. 0 when all input that fits was converted (an incomplete UTF-8
// sequence at the end stays for the next call), -2 at a byte or character that cannot be
// converted, with the lengths up to it.
int windows1252ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);
int utf8ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);

} // namespace quelvane::xml
