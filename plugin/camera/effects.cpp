/*
 * Makes the last changes to a free-camera frame: zoom goes to the host's field-of-view values,
 * jiggle and shake into gCamera.matrix. They have to run after the look and movement steps, which
 * rebuild that matrix. Shake leaves the stored position alone, so its offsets do not add up over
 * the frames.
 */
#include "camera/effects.h"

#include "camera/camera_state.h"
#include "common/host_table.h"
#include "core/host_code.h"
#include "panels/panel_state.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

constexpr float kZoomRate = 10.0f;  // degrees per second
constexpr float kZoomMax = 150.0f;
constexpr float kZoomMin = 0.1f;
constexpr float kZoomDefault = 70.0f;

}  // namespace

void UpdateZoom() {
    float& zoom = gSettings.Zoom;
    if (IsKeyPressed(gSettings.ZoomPlus)) {
        zoom += ScaleByFrameTime(kZoomRate);
        if (zoom > kZoomMax) zoom = kZoomMax;
    }
    if (IsKeyPressed(gSettings.ZoomMinus)) {
        zoom -= ScaleByFrameTime(kZoomRate);
        if (zoom < kZoomMin) zoom = kZoomMin;
    }
    // Tested last, so reset wins over a zoom key held with it.
    if (IsKeyPressed(gSettings.ZoomReset)) zoom = kZoomDefault;

    const HostTable& host = Host();
    // The clock read as signed; the sums in 64 bits so they never overflow.
    const int64_t now = static_cast<int32_t>(*host.HostTimeMs);
    *host.HostCameraFovStartTime = static_cast<float>(now - 500);
    *host.HostCameraFovEndTime = static_cast<float>(now + 1000);
    StoreFovOverride();
    *host.HostCameraFovTo = zoom;
    *host.HostCameraFovFrom = zoom;
    // The slider writes its own value into the setting when processed, so it has to follow the
    // keys or it would undo them.
    if (GUISlider* slider = gPanels.sliders[kZoomSlider]) slider->SetValue(zoom);
}

void UpdateJiggle() {
    const HostTable& host = Host();
    // The product goes into a copy, so gCamera.matrix stays intact while it is read.
    Matrix pose = gCamera.matrix;
    host.HostJiggleUpdate(host.HostJiggleObject, gSettings.JiggleIntensity);
    MultiplyRotation(gCamera.matrix, *host.HostJiggleMatrix, pose);
    gCamera.matrix = pose;
}

void UpdateShake() {
    // Three numbers are drawn every frame, also when Shake is 0.
    for (float& c : gCamera.matrix.row[3].v) c = static_cast<float>(c + RandomInRange(-1, 1) * gSettings.Shake * 0.01);
}
