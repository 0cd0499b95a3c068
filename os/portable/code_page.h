// File names as Windows' "A" functions see them. NTFS keeps names in UTF-16;
// the A functions hand them out in the ANSI code page, which on the players'
// machines is Windows-1252, and take paths in it. Linux keeps names as UTF-8
// bytes. The portable backend (and through it the emulator, which serves the
// game DLLs' Win32 calls with it) converts between the three here, so that a
// name the game build cannot hold reaches the Linux build as it reaches the
// players: best-fitted or as '?'.
#pragma once

#include <string>
#include <string_view>

namespace os::portable {

// UTF-8 to UTF-16. Each byte of an ill-formed sequence becomes U+FFFD, which
// no code page holds: a name Windows could not have lists as '?'.
std::u16string Utf16FromUtf8(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view utf16);

// Windows-1252 bytes to UTF-16, as MultiByteToWideChar(CP_ACP) does there:
// the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the C1 controls of the same number.
std::u16string Utf16FromAnsi(std::string_view ansi);

// The Windows-1252 byte of a UTF-16 unit, as WideCharToMultiByte(CP_ACP)
// gives it with best fit (the A file functions use best fit): the code
// page's own characters, then a best-fit table for the characters players
// name files with: the full-width forms U+FF01..U+FF5E as their ASCII
// twins, and the Latin Extended-A letters (U+0100..U+017F) without their
// marks ("Łódź" -> "Lódz"). 0 when there is none (Windows then writes '?').
// Each surrogate of a pair is a unit of its own, so a character beyond the
// BMP becomes "??", as on Windows.
unsigned char AnsiByteOf(char16_t unit);

// UTF-16 to Windows-1252 with best fit; '?' for what has no byte, and
// `lost` (when given) set when that happened.
std::string AnsiFromUtf16(std::u16string_view utf16, bool* lost = nullptr);

// NTFS's upper case of a unit, from its $UpCase table, for the scripts
// players name files in: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic
// and the full-width Latin letters. Any other unit is its own upper case.
// NTFS compares names as their upper case, unit by unit as unsigned 16-bit
// numbers; that is also the order it lists a folder in: "_" (0x5F) after
// the letters, "é" (0xC9 upper-cased) after ASCII, and U+1F600 (0xD83D
// 0xDE00) before U+FF21.
char16_t UpcaseNtfs(char16_t unit);
std::u16string UpcaseNtfs(std::u16string_view text);

}  // namespace os::portable
