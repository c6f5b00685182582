// core_sim_client_holder - a process that registers a client on the net
// "Shared" of the simulated USB driver, tags it, tells its handle on
// standard output and then waits to be ended: the tests of what the driver
// does when a process dies with its handle open.
//
//   core_sim_client_holder TAG
#include <cstdio>
#include <cstdlib>

#include "RawDriver.h"

int main(int argc, char **argv)
{
    uint32_t tag = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0)) : 0;
    RawDriver usb(5);
    if (!usb.open())
        return 2;
    uint8_t client = usb.Join("Holder_Cl_", "Shared");
    if (client == 0 || usb.SetClientTag(client, tag) != 0)
        return 3;
    std::printf("%u\n", client);
    std::fflush(stdout);
    // Ended from outside; the handle is never closed here.
    Sleep(INFINITE);
    return 0;
}
