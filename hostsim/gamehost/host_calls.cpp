#include "hostsim/gamehost/host_calls.h"

#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/host_addresses.h"
#include "common/host_table.h"
#include "hostsim/hostsim.h"

namespace gamehost {

namespace {

// One 32-bit argument as the native function's parameter type.
template <class T>
T FromGuest(uint32_t raw) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(static_cast<uintptr_t>(raw));
    } else if constexpr (std::is_same_v<T, float>) {
        float value;
        std::memcpy(&value, &raw, 4);
        return value;
    } else {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
        return static_cast<T>(raw);
    }
}

// Calls `fn` with its arguments from ECX (thiscall's object) and the guest
// stack, and hands its result back the way the guest expects it.
template <class R, class... A, size_t... I>
void Invoke(R (*fn)(A...), GuestCall& call, bool thiscall, std::index_sequence<I...>) {
    auto raw = [&](size_t i) -> uint32_t {
        if (thiscall) return i == 0 ? call.Ecx() : call.Arg(static_cast<int>(i - 1));
        return call.Arg(static_cast<int>(i));
    };
    if constexpr (std::is_void_v<R>) {
        fn(FromGuest<A>(raw(I))...);
    } else {
        const R result = fn(FromGuest<A>(raw(I))...);
        if constexpr (std::is_same_v<R, float>) {
            call.ReturnFloat(result);
        } else if constexpr (std::is_same_v<R, bool>) {
            call.Return(result ? 1 : 0);
        } else if constexpr (std::is_pointer_v<R>) {
            // Host objects live below 4 GiB; anything else cannot reach the guest.
            if (!HostAddr::Fits(result)) return call.Fail("the host returned an address above 4 GiB");
            call.Return(HostAddr::Of(result).value);
        } else {
            call.Return(static_cast<uint32_t>(result));
        }
    }
}

struct HostOperation {
    const char* name;
    uint32_t address;
    bool thiscall;
};

// Binds one operation of the table: name, fixed address, convention.
template <class R, class... A>
void Bind(Machine& machine, const char* name, uint32_t address, bool thiscall, R (*const* slot)(A...)) {
    const int stackArgs = static_cast<int>(sizeof...(A)) - (thiscall ? 1 : 0);
    machine.Intercept(address, name, thiscall ? Convention::Thiscall : Convention::Cdecl, stackArgs,
                      [slot, thiscall](GuestCall& call) {
                          Invoke(*slot, call, thiscall, std::index_sequence_for<A...>{});
                      });
}

// The guest's in-memory image source is two 32-bit words; the host's record
// holds a native pointer and length.
void BmpImageRead(GuestCall& call) {
    const uint32_t source = call.Arg(0);
    const HostTable& host = *HostSimTable();
    const void* native = reinterpret_cast<const void*>(static_cast<uintptr_t>(source));
    HostImageMemorySource memory{};
    if (*host.HostImageStreamTypeByte == kImageSourceMemory && source != 0) {
        uint32_t words[2];
        std::memcpy(words, native, sizeof words);
        memory.data = reinterpret_cast<const void*>(static_cast<uintptr_t>(words[0]));
        memory.length = words[1];
        native = &memory;
    }
    HostImage* image = host.HostBmpImageRead(native);
    if (!HostAddr::Fits(image)) return call.Fail("the host returned an address above 4 GiB");
    call.Return(HostAddr::Of(image).value);
}

// HostBmpImageRead takes its source as the image-source byte says.
void Bind(Machine& machine, const char* name, uint32_t address, bool, const HostBmpImageReadFn*) {
    machine.Intercept(address, name, Convention::Cdecl, 1, BmpImageRead);
}

// Every host operation: its name and whether it is a member function (those
// whose first argument is a host object).
#define PX_HOST_OPERATIONS(X)                                                                        \
    X(HostCameraSetParameter, true) X(HostJiggleUpdate, true) X(HostMatrixSetRotation, true)          \
    X(HostMatrixSetRotationFromQuat, true) X(HostQuatSlerp, true) X(HostMatrixTransformPoints, false) \
    X(HostAngleFromXY, false) X(HostVectorSubtract, false) X(HostMatrixInvert, false)                 \
    X(HostMatrixTransformVector, false) X(HostIsCharacterValid, false) X(HostTxdFindSlot, false)      \
    X(HostTxdAddSlot, false) X(HostTxdLoad, false) X(HostTxdAddRef, false) X(HostTxdGet, false)       \
    X(HostTextureFind, false) X(HostBmpImageRead, false) X(HostImageFindRasterFormat, false)          \
    X(HostRasterCreate, false) X(HostRasterSetFromImage, false) X(HostImageDestroy, false)            \
    X(HostTextureCreate, false)

#define PX_HOST_OPERATION(name, thiscall) {#name, kHostAddresses.name, thiscall},
constexpr HostOperation kOperations[] = {PX_HOST_OPERATIONS(PX_HOST_OPERATION)};
#undef PX_HOST_OPERATION

}  // namespace

void InterceptHostCalls(Machine& machine) {
    const HostTable& t = *HostSimTable();
#define PX_BIND_OPERATION(name, thiscall) Bind(machine, #name, kHostAddresses.name, thiscall, &t.name);
    PX_HOST_OPERATIONS(PX_BIND_OPERATION)
#undef PX_BIND_OPERATION
}

std::string HostSymbol(uint32_t address) {
    for (const HostOperation& op : kOperations)
        if (op.address == address) return op.name;
    return "";
}

}  // namespace gamehost
