// GuardedCopy.h - the only way the library touches caller memory.
//
// GCC has no __try: a vectored exception handler catches an access
// violation raised inside a guarded region of the same thread and resumes
// at a context captured just before the region, which then reports
// failure. Only plain copies run inside a region (no destructors can be
// skipped).
#pragma once

#include <cstddef>
#include <string>

// Thrown by the throwing forms; the export guards answer it (the outer
// guard with 0x10000, the inner guard of the frame exports with 0x8000).
struct CallerMemoryFault {};

// Runs fn(arg); false when it raised an access violation.
bool RunGuarded(void (*fn)(void *), void *arg) noexcept;

bool GuardedRead(void *destination, const void *callerSource, size_t size) noexcept;
bool GuardedWrite(void *callerDestination, const void *source, size_t size) noexcept;
bool GuardedFill(void *callerDestination, unsigned char value, size_t size) noexcept;
// The length of a zero-terminated caller text.
bool GuardedTextLength(const char *callerText, size_t &length) noexcept;

// Throwing forms for the export bodies.
void ReadCaller(void *destination, const void *callerSource, size_t size);
void WriteCaller(void *callerDestination, const void *source, size_t size);
void FillCaller(void *callerDestination, unsigned char value, size_t size);
// A zero-terminated 8-bit caller text; a null pointer gives the empty text.
std::string ReadCallerText(const char *callerText);
