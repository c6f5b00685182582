// FdTestData.h - the CAN FD bit timing and frames that the native tests and
// the Windows tests share.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/Tarnivella.h"
#include "channel/FdBitTiming.h"

// The bit-rate string of an application's 80 MHz, 500 kbit/s nominal and
// 2 Mbit/s data channel.
constexpr char kFd500k2M[] =
    "f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16,"
    "data_brp=2,data_tseg1=15,data_tseg2=4,data_sjw=4";

// The same rates as a timing of other settings: 10 × (12 + 3 + 1) quanta
// nominal, 4 × (7 + 2 + 1) data.
inline FdBitTiming Fd500k2M()
{
    FdBitTiming t;
    t.f_clock = 80000000;
    t.nom_brp = 10;
    t.nom_tseg1 = 12;
    t.nom_tseg2 = 3;
    t.nom_sjw = 1;
    t.data_brp = 4;
    t.data_tseg1 = 7;
    t.data_tseg2 = 2;
    t.data_sjw = 1;
    return t;
}

// Data bytes first, first + 1 ... so that a record or text shows which
// bytes it took.
inline CanMessageFD PatternedMessageFD(uint32_t id, uint8_t type, uint8_t dlc, uint8_t first)
{
    CanMessageFD m;
    std::memset(&m, 0, sizeof(m));
    m.ID = id;
    m.MSGTYPE = type;
    m.DLC = dlc;
    for (int i = 0; i < 64; ++i)
        m.DATA[i] = static_cast<uint8_t>(first + i);
    return m;
}
