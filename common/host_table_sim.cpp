// Simulated build: the simulated host publishes its table, and we take it.
#include "host_table.h"

extern "C" const HostTable* HostSimTable();

const HostTable& Host() { return *HostSimTable(); }
