"""The export as it was before tools/blender/pelorix_pxr.py: the camera's
motion as JSON, turned into a .pxr file by `pxr build`. Kept as the reference
whose bytes pelorix_pxr.py's export must give (tests/blender/addon_test.py);
not shipped. One change since: key times go to the JSON in 1/30 s ("time")
rather than in seconds, worked out from the frame in one step, so that a
frame at 30 frames a second is its time exactly.

Exports the scene camera's motion as a Pelorix camera animation (.pxr).

File > Export > Pelorix camera animation (.pxr). The camera is sampled at every
frame of the scene's range, or only at its keyed frames, and written as the
JSON that `pxr build` reads; `pxr build` then writes the .pxr file, so that
every file this add-on makes is one the pxr tool accepts.

How Blender's camera becomes the game's:
- Both worlds have Z up. Blender's world axes X, Y, Z stand for the free
  camera's right, forward and up where playback starts, and one Blender unit
  is one game unit: positions are the camera's world location.
- A Blender camera looks along its local -Z with +Y up; the game's camera has
  rows right, forward, up. So right = local X, forward = -local Z, up = local Y,
  which is the camera's world rotation followed by a quarter turn about X.
- The field of view is the horizontal angle of the picture at the scene's
  render size and pixel aspect, whichever way the sensor is fitted.
- Frames become time from the first frame of the scene's range at the scene's
  frame rate (fps / fps_base); keys are written in 1/30 s.
- The camera's name is the track's name (30 characters at most, Latin-1).
"""

bl_info = {
    "name": "Pelorix camera animation (.pxr)",
    "author": "Pelorix",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Export > Pelorix camera animation (.pxr)",
    "description": "Exports the scene camera's motion as a .pxr camera animation through pxr build",
    "category": "Import-Export",
}

import json
import math
import os
import shutil
import subprocess
import tempfile

import bpy
from bpy.props import BoolProperty, EnumProperty, StringProperty
from bpy_extras.io_utils import ExportHelper
from mathutils import Quaternion

# Blender's camera axes to the game's: right = X, forward = -Z, up = Y.
CAMERA_TO_GAME = Quaternion((1.0, 0.0, 0.0), -math.pi / 2)


class ExportError(Exception):
    """A camera or scene that cannot be exported; the message says why."""


# ---------------------------------------------------------------------------
# Sampling the camera
# ---------------------------------------------------------------------------

def horizontal_fov_degrees(camera, render):
    """The horizontal field of view of `camera` (a Camera data block)."""
    if camera.type != 'PERSP':
        raise ExportError(f"the camera's lens is {camera.type.lower()}, not perspective: it has no field of view")
    width = render.resolution_x * render.pixel_aspect_x
    height = render.resolution_y * render.pixel_aspect_y
    aspect = width / height
    fit = camera.sensor_fit
    if fit == 'AUTO':
        # The sensor width spans the longer side of the picture.
        if aspect >= 1:
            return math.degrees(2 * math.atan(camera.sensor_width / (2 * camera.lens)))
        half_vertical = math.atan(camera.sensor_width / (2 * camera.lens))
    elif fit == 'HORIZONTAL':
        return math.degrees(2 * math.atan(camera.sensor_width / (2 * camera.lens)))
    else:
        half_vertical = math.atan(camera.sensor_height / (2 * camera.lens))
    return math.degrees(2 * math.atan(math.tan(half_vertical) * aspect))


def game_rotation(matrix_world, previous):
    """[x, y, z, w] of the game camera's rotation, signed nearer `previous`."""
    q = matrix_world.to_3x3().normalized().to_quaternion() @ CAMERA_TO_GAME
    q.normalize()
    if previous is not None and q.dot(previous) < 0:
        q.negate()
    return q


def keyed_frames(camera_object):
    """Frames at which the camera object or its lens carries a key."""
    frames = set()
    for owner in (camera_object, camera_object.data):
        action = owner.animation_data.action if owner.animation_data else None
        if action is None:
            continue
        for curve in action.fcurves:
            frames.update(int(round(point.co[0])) for point in curve.keyframe_points)
    return frames


def frames_to_export(scene, camera_object, only_keyed):
    first, last = scene.frame_start, scene.frame_end
    if not only_keyed:
        return list(range(first, last + 1))
    frames = sorted(f for f in keyed_frames(camera_object) if first <= f <= last)
    if not frames:
        raise ExportError(f"the camera \"{camera_object.name}\" has no keys in the scene's frames {first} to {last}")
    return frames


def track_of(scene, camera_object, only_keyed, smooth):
    """The camera's track as `pxr build` reads it."""
    fps = scene.render.fps / scene.render.fps_base
    frames = frames_to_export(scene, camera_object, only_keyed)
    rotation, position, fov = [], [], []
    previous = None
    current = scene.frame_current
    try:
        for frame in frames:
            scene.frame_set(frame)
            time = (frame - scene.frame_start) * 30 / fps
            matrix = camera_object.matrix_world
            previous = game_rotation(matrix, previous)
            rotation.append({"time": time, "quat": [previous.x, previous.y, previous.z, previous.w]})
            position.append({"time": time, "pos": list(matrix.translation)})
            fov.append({"time": time, "fov": horizontal_fov_degrees(camera_object.data, scene.render)})
    finally:
        scene.frame_set(current)
    track = {"name": camera_object.name, "rotation": rotation, "position": position, "fov": fov}
    if smooth:
        track["smooth"] = {"rate": fps}
    return track


def scene_camera(scene):
    camera = scene.camera
    if camera is None:
        raise ExportError("the scene has no active camera")
    if camera.type != 'CAMERA':
        raise ExportError(f"the scene's active camera \"{camera.name}\" is not a camera object")
    return camera


# ---------------------------------------------------------------------------
# Writing through pxr build
# ---------------------------------------------------------------------------

def build_pxr(description, filepath, pxr_executable, keep_json):
    """Writes `description` as JSON and has `pxr build` turn it into `filepath`."""
    program = shutil.which(pxr_executable) if os.sep not in pxr_executable else pxr_executable
    if program is None or not os.path.isfile(program):
        raise ExportError(f"cannot find the pxr tool \"{pxr_executable}\": set its path in the export options")
    text = json.dumps(description, indent=1)
    if keep_json:
        json_path = os.path.splitext(filepath)[0] + ".json"
        with open(json_path, "w", encoding="utf-8") as out:
            out.write(text)
        return run_pxr_build(program, json_path, filepath)
    with tempfile.TemporaryDirectory(prefix="pxr-export-") as folder:
        json_path = os.path.join(folder, "camera.json")
        with open(json_path, "w", encoding="utf-8") as out:
            out.write(text)
        return run_pxr_build(program, json_path, filepath)


def run_pxr_build(program, json_path, filepath):
    # Arguments as a list, never through a shell: any file name is just a name.
    done = subprocess.run([program, "build", json_path, "-o", filepath], capture_output=True, text=True)
    if done.returncode != 0:
        lines = done.stderr.strip().splitlines()
        raise ExportError(lines[-1] if lines else f"pxr build failed with status {done.returncode}")
    return [line for line in done.stderr.splitlines() if line.strip()]  # warnings


def export_pxr(scene, filepath, only_keyed=False, smooth=False, pxr_executable="pxr", keep_json=False):
    """Exports the scene camera to `filepath`; returns pxr's warnings."""
    camera = scene_camera(scene)
    description = {"tracks": [track_of(scene, camera, only_keyed, smooth)]}
    return build_pxr(description, filepath, pxr_executable, keep_json)


# ---------------------------------------------------------------------------
# Blender's side: operator, menu, preferences
# ---------------------------------------------------------------------------

class PelorixPxrPreferences(bpy.types.AddonPreferences):
    bl_idname = __name__

    pxr_executable: StringProperty(
        name="pxr tool", description="The pxr program, by path or by name on PATH", default="pxr",
        subtype='FILE_PATH')

    def draw(self, context):
        self.layout.prop(self, "pxr_executable")


def preferred_pxr(context):
    addon = context.preferences.addons.get(__name__)
    return addon.preferences.pxr_executable if addon else "pxr"


class EXPORT_SCENE_OT_pelorix_pxr(bpy.types.Operator, ExportHelper):
    """Export the scene camera's motion as a Pelorix camera animation"""
    bl_idname = "export_scene.pelorix_pxr"
    bl_label = "Export .pxr"
    filename_ext = ".pxr"
    filter_glob: StringProperty(default="*.pxr", options={'HIDDEN'})

    frames: EnumProperty(
        name="Frames",
        items=[('ALL', "Every frame", "A key at each frame of the scene's range: exactly Blender's motion"),
               ('KEYED', "Keyed frames", "A key at each frame where the camera or its lens is keyed")],
        default='ALL')
    smooth: BoolProperty(
        name="Smooth", default=False,
        description="Have pxr build resample the keys along smooth curves at the scene's frame rate")
    keep_json: BoolProperty(name="Keep the JSON", default=False,
                            description="Also write the JSON description beside the .pxr file")
    pxr_executable: StringProperty(name="pxr tool", default="",
                                   description="The pxr program; empty: the add-on's preference")

    def execute(self, context):
        pxr = self.pxr_executable or preferred_pxr(context)
        try:
            warnings = export_pxr(context.scene, self.filepath, self.frames == 'KEYED', self.smooth, pxr,
                                  self.keep_json)
        except (ExportError, OSError) as error:
            self.report({'ERROR'}, f"pxr export: {error}")
            return {'CANCELLED'}
        for warning in warnings:
            self.report({'WARNING'}, warning)
        return {'FINISHED'}


def menu_entry(self, context):
    self.layout.operator(EXPORT_SCENE_OT_pelorix_pxr.bl_idname, text="Pelorix camera animation (.pxr)")


CLASSES = (PelorixPxrPreferences, EXPORT_SCENE_OT_pelorix_pxr)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_export.append(menu_entry)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_entry)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)


if __name__ == "__main__":
    register()
