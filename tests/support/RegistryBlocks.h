// RegistryBlocks.h - the tests' own view of the cross-process registry:
// the instance blocks and the instance mutex, opened by name with plain
// system calls (never created), so that looking does not change what is
// looked at.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "HelperArguments.h"
#include "registry/ChannelUsageRecord.h"
#include "base/UniqueHandle.h"

namespace registry {

enum class Namespace { Global, Session };

std::wstring BlockName(int instance, Namespace space = Namespace::Global);
bool BlockExists(int instance, Namespace space = Namespace::Global);
// The instance numbers 1..59 whose blocks exist in the Global namespace.
std::vector<int> ExistingBlocks();

// A block of that name ("Global\" in front for the Global namespace)
// whose access list grants nothing, as a hostile or broken program might
// make it.
UniqueHandle CreateDeniedBlock(const std::wstring &name);

// Whole-record access under the instance mutex; false when the block or
// the mutex does not exist.
bool ReadRecord(int instance, ChannelUsageRecord &record);
bool WriteRecord(int instance, const ChannelUsageRecord &record);

// A helper's argument that sets a field of a usage record: word=T:HEX (the
// usage-mask word of device type T), flags=HEX (the type flags) or
// identify=HEX (the identified channel). False for any other argument.
bool ApplyRecordArgument(const HelperArgument &argument, ChannelUsageRecord &record);

}  // namespace registry
