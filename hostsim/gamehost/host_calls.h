// The simulated host's operations at the game's fixed addresses: a guest call
// of, say, HostMatrixSetRotation's address runs the simulated host's function
// with the arguments taken as that operation's calling convention says.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/gamehost/machine.h"

namespace gamehost {

// Serves every host operation of HostSimTable() at its fixed address.
void InterceptHostCalls(Machine& machine);

// The host operation at `address`, or empty.
std::string HostSymbol(uint32_t address);

}  // namespace gamehost
