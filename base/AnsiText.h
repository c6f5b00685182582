// AnsiText.h - 8-bit texts of the application and the drivers. Texts of the
// application go through the calling thread's ANSI code page; the names,
// numbers and addresses that the drivers return, and the firmware version and
// part number handed back to the caller, through the system's. The drivers'
// version text and frame text go through the thread's.
#pragma once

#include <string>

enum class AnsiCodePage { Thread, System };

// A null or empty text gives the empty text.
std::wstring AnsiToWide(const char *text, AnsiCodePage page = AnsiCodePage::Thread);
std::wstring AnsiToWide(const std::string &text, AnsiCodePage page = AnsiCodePage::Thread);
std::string WideToAnsi(const std::wstring &text, AnsiCodePage page = AnsiCodePage::Thread);
