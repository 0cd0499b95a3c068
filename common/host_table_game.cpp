// Game build: the host table made from the fixed addresses.
#include "host_addresses.h"
#include "host_table.h"

namespace {

// Turns a 32-bit address into a data or function pointer; going through uintptr_t gives the
// integer the pointer's width first.
template <class T>
T At(uint32_t address) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(address));
}

HostTable MakeFixedTable() {
    const HostAddresses& a = kHostAddresses;
    // Zeroed first, so a member left without a PX_BIND line stays null.
    HostTable t{};
// One name selects the member, its type and its address, so it must be spelled alike in both
// structs: HostTimeMs becomes At<uint32_t*>(0xB7CB84).
#define PX_BIND(name) t.name = At<decltype(t.name)>(a.name)
    PX_BIND(HostTimeMs);
    PX_BIND(DrawQueue);
    PX_BIND(HostScreenWidth);
    PX_BIND(HostScreenHeight);
    PX_BIND(MouseState);
    // 0xB7342C is 20 bytes past MouseState, exactly one CMouseState further on.
    PX_BIND(PrevMouseState);
    PX_BIND(MouseSensitivity);
    PX_BIND(HostFontWidths);
    PX_BIND(HostCamera);
    PX_BIND(HostCameraMatrix);
    PX_BIND(HostCameraFovStartTime);
    PX_BIND(HostCameraFovEndTime);
    PX_BIND(HostCameraFovFrom);
    PX_BIND(HostCameraFovTo);
    // An odd address, so 32-bit access through this pointer is unaligned, which x86 allows.
    PX_BIND(HostCameraFovOverride);
    PX_BIND(HostJiggleObject);
    PX_BIND(HostJiggleMatrix);
    PX_BIND(HostCharacterPool);
    PX_BIND(HostPlayerCharacter);
    PX_BIND(HostCameraPatchSite);
    PX_BIND(HostImageStreamTypeByte);
    // From here on the members are function pointers, whose types from the table carry the calling
    // convention.
    PX_BIND(HostCameraSetParameter);
    PX_BIND(HostJiggleUpdate);
    PX_BIND(HostMatrixSetRotation);
    PX_BIND(HostMatrixSetRotationFromQuat);
    PX_BIND(HostQuatSlerp);
    PX_BIND(HostMatrixTransformPoints);
    PX_BIND(HostAngleFromXY);
    PX_BIND(HostVectorSubtract);
    PX_BIND(HostMatrixInvert);
    PX_BIND(HostMatrixTransformVector);
    PX_BIND(HostIsCharacterValid);
    PX_BIND(HostTxdFindSlot);
    PX_BIND(HostTxdAddSlot);
    PX_BIND(HostTxdLoad);
    PX_BIND(HostTxdAddRef);
    PX_BIND(HostTxdGet);
    PX_BIND(HostTextureFind);
    PX_BIND(HostBmpImageRead);
    PX_BIND(HostImageFindRasterFormat);
    PX_BIND(HostRasterCreate);
    PX_BIND(HostRasterSetFromImage);
    PX_BIND(HostImageDestroy);
    PX_BIND(HostTextureCreate);
#undef PX_BIND
    return t;
}

}  // namespace

const HostTable& Host() {
    static const HostTable table = MakeFixedTable();
    return table;
}
