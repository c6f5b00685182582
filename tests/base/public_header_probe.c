/*
 * public_header_probe.c - what an application sees of Tarnivella.h, compiled
 * by public_header_test.sh in every C and C++ standard it promises, with
 * -pedantic and -Werror. The header asserts its records' layouts itself;
 * this adds the 64-bit type, whose size, alignment and identity the CAN FD
 * time stamp of CAN_ReadFD relies on.
 */
#include "Tarnivella.h"

#define PROBE_CHECK(name, cond) typedef char probe_##name[(cond) ? 1 : -1]

struct probe_aligned { char c; TARNI_UINT64 value; };

PROBE_CHECK(u64_size, sizeof(TARNI_UINT64) == 8);
PROBE_CHECK(u64_align, offsetof(struct probe_aligned, value) == 8);
PROBE_CHECK(u64_unsigned, (TARNI_UINT64)0 - 1 > 0);

/* Where the language can name it, the type is unsigned long long itself. */
#if defined(__cplusplus) && __cplusplus >= 201103L
template <class T> struct probe_is_ull { enum { value = 0 }; };
template <> struct probe_is_ull<unsigned long long> { enum { value = 1 }; };
PROBE_CHECK(u64_type, probe_is_ull<TARNI_UINT64>::value);
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
PROBE_CHECK(u64_type, _Generic((TARNI_UINT64)0, unsigned long long: 1, default: 0));
#endif

/* Every record and function as an application uses them. */
TARNI_STATUS probe_read(CanMessage *message, CanTimestamp *timestamp, CanMessageFD *messageFd,
                        TARNI_UINT64 *microseconds, ChannelInformation *channels)
{
    TARNI_STATUS result = CAN_Read(ZEKO_USBBUS1, message, timestamp);
    result |= CAN_ReadFD(ZEKO_USBBUS2, messageFd, microseconds);
    result |= CAN_GetValue(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, channels, sizeof(*channels));
    return result;
}
