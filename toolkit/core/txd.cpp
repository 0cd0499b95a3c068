// Texture dictionaries by slot name.
#include "brisel/brisel.h"
#include "common/host_table.h"

namespace {

constexpr int kNoSlot = -1;

}  // namespace

int LoadTxdSlot(const char* name, const char* path) {
    const HostTable& host = Host();
    int slot = host.HostTxdFindSlot(name);
    // An existing slot is someone's already: neither loaded again nor referenced again.
    if (slot == kNoSlot) {
        slot = host.HostTxdAddSlot(name);
        host.HostTxdLoad(slot, path);
        host.HostTxdAddRef(slot);
    }
    return slot;
}
