#include "channel/BitRateComparison.h"

namespace {

bool SamePhaseRates(const FdBitTiming &a, const FdBitTiming &b)
{
    return a.NominalBitRate() == b.NominalBitRate() && a.DataBitRate() == b.DataBitRate();
}

bool HasNoSegments(const FdBitTiming &t)
{
    return t.nom_brp == 0 && t.nom_tseg1 == 0 && t.nom_tseg2 == 0 && t.nom_sjw == 0 &&
           t.data_brp == 0 && t.data_tseg1 == 0 && t.data_tseg2 == 0 && t.data_sjw == 0;
}

}  // namespace

bool SameBtr0Btr1Rate(DeviceType deviceType, uint16_t a, uint16_t b)
{
    if (deviceType != ZEKO_LAN)
        return a == b;
    return TimingOfBtr0Btr1(a).NominalBitRate() == TimingOfBtr0Btr1(b).NominalBitRate();
}

bool SameFdTiming(DeviceType deviceType, const FdBitTiming &a, const FdBitTiming &b)
{
    if (deviceType != ZEKO_LAN) {
        return a.f_clock == b.f_clock && a.data_brp == b.data_brp &&
               a.data_tseg1 == b.data_tseg1 && a.data_tseg2 == b.data_tseg2 &&
               a.data_sjw == b.data_sjw && a.nom_brp == b.nom_brp &&
               a.nom_tseg1 == b.nom_tseg1 && a.nom_tseg2 == b.nom_tseg2 &&
               a.nom_sjw == b.nom_sjw;
    }
    if (HasNoSegments(a) || HasNoSegments(b))
        return false;
    return SamePhaseRates(a, b);
}

bool SameLanDeviceRate(const FdBitTiming &channel, const FdBitTiming &device)
{
    if (channel.f_clock == 0 || device.f_clock == 0)
        return false;
    return SamePhaseRates(channel, device);
}
