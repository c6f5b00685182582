// Placeholder until the channel survey is built: no channel is listed.
#include "api/ChannelLookup.h"

uint32_t EnumerateChannels(std::vector<ChannelInformation> &, std::vector<uint8_t> &) { return 0; }
