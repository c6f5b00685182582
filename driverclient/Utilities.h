// Utilities.h - small Windows-side utilities shared by several parts of the
// library: narrow conversion, module file versions, paths, decimal texts,
// the drivers' versions and the probe of the LAN service. No state, no lock.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

// The runtime's wide-to-multibyte conversion of the current locale into a
// buffer of `size` bytes (terminator included). False for null arguments,
// a size below 1 or a character the locale cannot convert.
bool WideToNarrow(const wchar_t *text, char *buffer, int size);

// The "FileVersion" text of a module file; empty on any failure.
std::wstring GetFileVersionString(const std::wstring &file);

// An existing file or directory.
bool PathExists(const std::wstring &path);
// An existing directory: the path exists and carries the directory attribute.
bool IsExistingDirectory(const std::wstring &path);

// Decimal text, through a narrow buffer; empty when the conversion fails.
std::wstring IntToText(int32_t value);

// The driver's version text (ZEKO_VersionInfo into 1024 bytes), possibly of
// several lines; empty on failure.
std::wstring GetDriverVersionInfo(DeviceType deviceType);
// One line: "first - second" of the version's lines; " - NOT AVAILABLE - "
// when there is none.
std::wstring GetDriverVersionText(DeviceType deviceType);
// Driver parameters 122 and 123 give 4.3 or later, or cannot be read.
bool IsDriverVersion43OrLater(DeviceType deviceType);

// 4 when the LAN service's pipe opens or is busy, 1 otherwise; writes 0
// through result when it is given.
uint32_t GetLanServiceStatus(uint32_t *result);
