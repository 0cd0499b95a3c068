// The game build's fixed addresses, checked entry by entry against the host's
// published table.
#include <gtest/gtest.h>

#include "common/host_addresses.h"
#include "common/host_records.h"

namespace {

// Compares each field of kHostAddresses with a literal address written out a second time here, so
// an accidental edit to the table shows up as a named mismatch. The ENTRY list supplies name,
// field and address, and the first test walks it and then checks that the list is as large as the
// struct. The second test is separate and covers how HostAddr narrows a native pointer to 32 bits.
struct Expected {
    const char* name;
    // A pointer to member, so one loop can read any field through kHostAddresses.*field.
    uint32_t HostAddresses::*field;
    uint32_t address;
};

// The label and the field come from the same word, so they cannot disagree: ENTRY(DrawQueue,
// 0x885154) gives "DrawQueue", &HostAddresses::DrawQueue and 0x885154.
#define ENTRY(name, address) Expected{#name, &HostAddresses::name, address}

// Order is free, but list each field exactly once, since the size check counts entries and not
// names. The 44 entries stand for 44 * 4 = 176 bytes, and a new field in the struct needs a line
// here.
const Expected kExpected[] = {
    ENTRY(HostTimeMs, 0xB7CB84),
    ENTRY(DrawQueue, 0x885154),
    ENTRY(HostScreenWidth, 0xC17044),
    ENTRY(HostScreenHeight, 0xC17048),
    ENTRY(MouseState, 0xB73418),
    ENTRY(PrevMouseState, 0xB7342C),
    ENTRY(MouseSensitivity, 0xB6EC1C),
    ENTRY(HostFontWidths, 0xC71982),
    ENTRY(HostCamera, 0xB6F028),
    ENTRY(HostCameraMatrix, 0xB6F99C),
    ENTRY(HostCameraFovStartTime, 0xB6FCCC),
    ENTRY(HostCameraFovEndTime, 0xB6FCD0),
    ENTRY(HostCameraFovFrom, 0xB6FCD4),
    ENTRY(HostCameraFovTo, 0xB6FCD8),
    ENTRY(HostCameraFovOverride, 0xB6FD15),
    ENTRY(HostJiggleObject, 0xB6EF84),
    ENTRY(HostJiggleMatrix, 0xB6EFC0),
    ENTRY(HostCharacterPool, 0xB74490),
    ENTRY(HostPlayerCharacter, 0xB7CD98),
    ENTRY(HostCameraPatchSite, 0x52C768),
    ENTRY(HostImageStreamTypeByte, 0x7CDF75),
    ENTRY(HostCameraSetParameter, 0x50BF90),
    ENTRY(HostJiggleUpdate, 0x50D930),
    ENTRY(HostMatrixSetRotation, 0x59B120),
    ENTRY(HostMatrixSetRotationFromQuat, 0x59BBF0),
    ENTRY(HostQuatSlerp, 0x769491),
    ENTRY(HostMatrixTransformPoints, 0x54EEF0),
    ENTRY(HostAngleFromXY, 0x53CC70),
    ENTRY(HostVectorSubtract, 0x40FE60),
    ENTRY(HostMatrixInvert, 0x7F2070),
    ENTRY(HostMatrixTransformVector, 0x59C790),
    ENTRY(HostIsCharacterValid, 0x5E8A30),
    ENTRY(HostTxdFindSlot, 0x731850),
    ENTRY(HostTxdAddSlot, 0x731C80),
    ENTRY(HostTxdLoad, 0x7320B0),
    ENTRY(HostTxdAddRef, 0x731A00),
    ENTRY(HostTxdGet, 0x408340),
    ENTRY(HostTextureFind, 0x7F39F0),
    ENTRY(HostBmpImageRead, 0x7CDF60),
    ENTRY(HostImageFindRasterFormat, 0x8042C0),
    ENTRY(HostRasterCreate, 0x7FB230),
    ENTRY(HostRasterSetFromImage, 0x804290),
    ENTRY(HostImageDestroy, 0x802740),
    ENTRY(HostTextureCreate, 0x7F37C0),
};

TEST(HostAddresses, EveryEntryHasTheHostsAddress) {
    for (const Expected& e : kExpected) EXPECT_EQ(kHostAddresses.*e.field, e.address) << e.name;
    // Nothing in the table is left out of the list above.
    EXPECT_EQ(sizeof(HostAddresses), sizeof(kExpected) / sizeof(kExpected[0]) * sizeof(uint32_t));
}

TEST(HostAddr, RefusesPointersAboveFourGiB) {
    int local = 0;
    // Cutting this to 32 bits would leave 0x10, a plausible but wrong address; the expected 0
    // shows it is refused instead.
    const void* high = reinterpret_cast<const void*>(uintptr_t{0x1'0000'0010});
    EXPECT_EQ(HostAddr::Of(high).value, 0u);
    EXPECT_FALSE(HostAddr::Fits(high));
    // Only the number matters; the pointer is converted there and back but never read through.
    const void* low = reinterpret_cast<const void*>(uintptr_t{0x52C768});
    EXPECT_EQ(HostAddr::Of(low).value, 0x52C768u);
    EXPECT_EQ(HostAddr::Of(low).As<const void>(), low);
    (void)local;
}

}  // namespace
