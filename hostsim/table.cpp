// The table of the host's locations and operations, as the simulation has them.
#include "hostsim/internal.h"

namespace hostsim {

// Connects the host table to the simulation. Data entries receive addresses inside the objects
// returned by Image() and Code(), not copies, so a read or write through the table acts on the
// simulation's own state. Operation entries receive the simulation's functions, which work on that
// same state.
void FillTable(HostTable& t) {
    HostData& img = Image();
    HostCode& code = Code();
    t.HostTimeMs = &img.timeMs;
    t.DrawQueue = &img.drawQueue;
    t.HostScreenWidth = &img.screenWidth;
    t.HostScreenHeight = &img.screenHeight;
    t.MouseState = &img.mouse;
    t.PrevMouseState = &img.prevMouse;
    t.MouseSensitivity = &img.mouseSensitivity;
    // An array, so the entry points at its first element; LoadStandardFont fills the same storage.
    t.HostFontWidths = img.fontWidths;
    t.HostCamera = &img.camera;
    t.HostCameraMatrix = &img.cameraMatrix;
    t.HostCameraFovStartTime = &img.fovStartTime;
    t.HostCameraFovEndTime = &img.fovEndTime;
    t.HostCameraFovFrom = &img.fovFrom;
    t.HostCameraFovTo = &img.fovTo;
    // The bytes are exposed as 32-bit values, hence the cast.
    t.HostCameraFovOverride = reinterpret_cast<uint32_t*>(img.fovOverride);
    t.HostJiggleObject = &img.jiggle;
    t.HostJiggleMatrix = &img.jiggleMatrix;
    t.HostCharacterPool = &img.characterPoolAddress;
    t.HostPlayerCharacter = &img.playerCharacter;
    t.HostCameraPatchSite = code.cameraPatchSite;
    // BmpImageRead looks at this byte on each call, so writing it through the table decides
    // whether the next source is a memory record or a path.
    t.HostImageStreamTypeByte = &code.imageStreamType;

    t.HostCameraSetParameter = CameraSetParameter;
    t.HostJiggleUpdate = JiggleUpdate;
    t.HostMatrixSetRotation = SetRotation;
    t.HostMatrixSetRotationFromQuat = SetRotationFromQuat;
    t.HostQuatSlerp = QuatSlerp;
    t.HostMatrixTransformPoints = TransformPoints;
    t.HostAngleFromXY = AngleFromXY;
    t.HostVectorSubtract = VectorSubtract;
    t.HostMatrixInvert = MatrixInvert;
    t.HostMatrixTransformVector = TransformVector;
    t.HostIsCharacterValid = IsCharacterValid;
    t.HostTxdFindSlot = TxdFindSlot;
    t.HostTxdAddSlot = TxdAddSlot;
    t.HostTxdLoad = TxdLoad;
    t.HostTxdAddRef = TxdAddRef;
    t.HostTxdGet = TxdGet;
    t.HostTextureFind = TextureFind;
    t.HostBmpImageRead = BmpImageRead;
    t.HostImageFindRasterFormat = ImageFindRasterFormat;
    t.HostRasterCreate = RasterCreate;
    t.HostRasterSetFromImage = RasterSetFromImage;
    t.HostImageDestroy = ImageDestroy;
    t.HostTextureCreate = TextureCreate;
}

}  // namespace hostsim
