#pragma once

#include "VersionRecord.h"

#include <cstddef>
#include <cstdint>

// The Windows version-information functions, reading the record that the build places in an
// executable's ELF section (see VersionRecord.h). Texts handed out are UTF-8. Success is a C++ bool:
// names such as BOOL, TRUE and FALSE are macros in other headers.

using UINT = unsigned int;
using DWORD = std::uint32_t;
using LPDWORD = DWORD*;
using PUINT = UINT*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using HMODULE = void*;

inline constexpr DWORD MAX_PATH = 260;

inline constexpr DWORD VS_FF_DEBUG = 0x01;
inline constexpr DWORD VS_FF_PRERELEASE = 0x02;
inline constexpr DWORD VS_FF_PATCHED = 0x04;
inline constexpr DWORD VS_FF_PRIVATEBUILD = 0x08;
inline constexpr DWORD VS_FF_INFOINFERRED = 0x10;
inline constexpr DWORD VS_FF_SPECIALBUILD = 0x20;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == kFixedPartSize);

/// The bytes of a buffer for a UTF-8 path of `characters` characters, terminator included: three
/// for each, the most that one UTF-16 unit takes (see Utf16Length).
constexpr std::size_t PathBufferSize(DWORD characters) {
    return std::size_t{characters} * 3;
}

/// With `hModule` nullptr (the running program), writes the executable's full path (UTF-8, as
/// the system spells it) and a terminator into `lpFilename`, which holds PathBufferSize(nSize)
/// bytes, and returns the path's length in bytes. The limit counts characters as the Windows
/// functions do, in UTF-16 units, so that a folder named in another script counts like an
/// English one: a path that leaves no room for the terminator in `nSize` characters, or any
/// other module, gives 0 and an empty text.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

/// The size of the block GetFileVersionInfoA fills for this file; 0 when the file cannot be
/// read, is no ELF file, or has no record. `*lpdwHandle` (if given) is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);

/// Copies the file's record into the block at `lpData` of `dwLen` bytes, which must be at least
/// what GetFileVersionInfoSizeA gave. Fails when the record is gone, has grown, or its length
/// does not fit what the file holds. `dwHandle` is not used.
bool GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);

/// Finds the value at `lpSubBlock` in a block filled by GetFileVersionInfoA: "\" gives the
/// VS_FIXEDFILEINFO, a text node such as "\StringFileInfo\<table>\<key>" a zero-terminated UTF-8
/// copy of its text, any other node its raw value. Keys match without regard to ASCII letter
/// case. Fails for a path that names no node, and "\" for a record without a whole fixed part.
/// The pointer stays valid as long as the block; `*puLen` (if given) is the value's bytes, a
/// text's terminator included. Writes the text copies into the block behind the record.
bool VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

/// The block size for a record of `recordBytes` (at most kMaxRecordSize): the record, then room
/// for 8-bit copies of its texts.
DWORD VersionBlockSize(DWORD recordBytes);
