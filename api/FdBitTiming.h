// FdBitTiming.h - the CAN FD bit timing of a channel.
#pragma once

#include <cstdint>

struct FdBitTiming {
    uint32_t f_clock = 0;
    uint32_t data_brp = 0;
    uint32_t data_tseg1 = 0;
    uint32_t data_tseg2 = 0;
    uint32_t data_sjw = 0;
    uint32_t nom_brp = 0;
    uint32_t nom_tseg1 = 0;
    uint32_t nom_tseg2 = 0;
    uint32_t nom_sjw = 0;
    uint8_t nom_sam = 0;
    uint32_t data_ssp_offset = 0;
};
