// The line writers of the API call log (methods of ApiState).
// Placeholder until the API call log is built: nothing is written.
#include "api/ApiState.h"

void ApiState::LogEntry(const wchar_t *) {}
void ApiState::LogExit(const wchar_t *, ResultCode) {}
void ApiState::LogParameters(const wchar_t *, const std::wstring &) {}
void ApiState::LogException(const wchar_t *, uint32_t) {}
void ApiState::LogBanner(const std::wstring &) {}
bool ApiState::ReadLogSettings() { return false; }
