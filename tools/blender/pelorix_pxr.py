"""Pelorix camera animations (.pxr) in Blender: export and import.

Install it from Edit > Preferences > Add-ons > Install... (this one file), and
tick it. It needs nothing else: it reads and writes .pxr files itself.

File > Export > Pelorix camera animation (.pxr) writes the motion of the
scene's active camera, or of a camera chosen in the export options, at every
frame of the scene's range or only at the frames where the camera or its lens
is keyed.

File > Import > Pelorix camera animation (.pxr) makes one animated camera for
each track of a file, standing at the scene's origin, so that any animation
can be seen, edited and exported again.

How Blender's camera becomes the game's:
- The track starts where the free camera is when playback starts. With "Start
  pose: First frame" (the default) the camera at the first exported frame is
  that pose: positions are offsets from it along its own right, forward and up,
  rotations are turns from it, so the camera need not stand at the origin.
  With "Start pose: Origin", Blender's world axes X, Y, Z are the free
  camera's right, forward and up, and the origin its place (what import makes).
- Both worlds have Z up, one Blender unit is one game unit.
- A Blender camera looks along its local -Z with +Y up; the game's camera has
  rows right, forward, up. So right = local X, forward = -local Z, up = local Y,
  which is the camera's world rotation followed by a quarter turn about X.
- The field of view is the horizontal angle of the picture at the scene's
  render size and pixel aspect, whichever way the sensor is fitted.
- Frames become time from the first exported frame at the scene's frame rate
  (fps / fps_base); the file counts time in 1/30 s.
- The camera's name is the track's name: ASCII, at most 30 characters; a name
  that is not is cut down (other characters become "_") with a warning.

Playback moves the camera in straight lines between position keys and turns
it along the shortest arc between rotation keys. Import keys the camera with
linear interpolation to match; Blender blends quaternions component by
component, which differs from the game's turn only between keys far apart.

The numbers are those that `pxr build` makes of the same camera: each number
is rounded to a 32-bit float as pxr rounds the decimal text of the JSON.
"""

bl_info = {
    "name": "Pelorix camera animation (.pxr)",
    "author": "Pelorix",
    "version": (2, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Import / Export > Pelorix camera animation (.pxr)",
    "description": "Exports a camera's motion as a .pxr camera animation and imports .pxr tracks as cameras",
    "category": "Import-Export",
}

import math
import os
import struct
import tempfile
from fractions import Fraction

import bpy
from bpy.props import EnumProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper
from mathutils import Quaternion

MAGIC = b"PXR1"
NAME_MAX = 30                  # bytes of a track name in the file
TIME_UNITS_PER_SECOND = 30.0   # key times are in 1/30 s
# Blender's camera axes to the game's: right = X, forward = -Z, up = Y.
CAMERA_TO_GAME = Quaternion((1.0, 0.0, 0.0), -math.pi / 2)
# Set on cameras that import made: their export starts at the origin.
IMPORTED_MARK = "pelorix_pxr_imported"


class PxrError(Exception):
    """A camera, a scene or a file that cannot be used; the message says why."""


# ---------------------------------------------------------------------------
# Numbers as the file holds them
# ---------------------------------------------------------------------------

def float32(value):
    """The 32-bit float nearest to a double (ties to even), as a double."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def float32_of_text(value):
    """The 32-bit float that the shortest decimal text of `value` reads as.

    pxr reads the JSON's decimal text straight into a float, which now and
    then rounds otherwise than the double the text came from: the double
    lies exactly halfway between two floats while its text does not."""
    nearest = float32(value)
    if nearest == value or not math.isfinite(value):
        return nearest
    exact = Fraction(repr(value))
    bits = struct.unpack("<I", struct.pack("<f", nearest))[0]
    candidates = [nearest] + [struct.unpack("<f", struct.pack("<I", b))[0] for b in (bits - 1, bits + 1)
                              if 0 <= b < 0xFFFFFFFF]
    candidates = [c for c in candidates if math.isfinite(c) and (c >= 0) == (nearest >= 0)]

    def distance(c):
        even = struct.unpack("<I", struct.pack("<f", c))[0] % 2 == 0
        return (abs(Fraction(c) - exact), not even)
    return min(candidates, key=distance)


def time_units(seconds):
    """Key time of `seconds`, as pxr build turns "seconds" into it."""
    return float32(float32_of_text(seconds) * TIME_UNITS_PER_SECOND)


# ---------------------------------------------------------------------------
# The file
# ---------------------------------------------------------------------------

class Track:
    """One track: name (bytes), and keys as tuples, time first.

    rotation: (time, x, y, z, w); position: (time, right, forward, up);
    fov: (time, degrees)."""

    def __init__(self, name, rotation, position, fov):
        self.name, self.rotation, self.position, self.fov = name, rotation, position, fov


def pxr_bytes(tracks):
    out = bytearray(MAGIC)
    out += struct.pack("<i", len(tracks))
    for track in tracks:
        out += struct.pack("<I", 0)
        out += track.name + (b"\0" if len(track.name) < NAME_MAX else b"")
        for keys, fields in ((track.rotation, 5), (track.position, 4), (track.fov, 2)):
            out += struct.pack("<i", len(keys))
            for key in keys:
                out += struct.pack("<%df" % fields, *key)
    return bytes(out)


def write_pxr(path, tracks):
    """Writes the file whole or not at all: into a new file beside it, then
    moved over it."""
    data = pxr_bytes(tracks)
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(prefix=os.path.basename(path) + ".", dir=folder)
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def read_pxr(path):
    """The file's tracks; PxrError for anything the game could not play."""
    with open(path, "rb") as f:
        data = f.read()
    at = 0

    def take(fmt, what):
        nonlocal at
        size = struct.calcsize("<" + fmt)
        if at + size > len(data):
            raise PxrError(f"the file ends inside {what} (offset {len(data)})")
        values = struct.unpack_from("<" + fmt, data, at)
        at += size
        return values

    if data[:4] != MAGIC:
        raise PxrError(f"not a .pxr file: it starts with {data[:4]!r}, not {MAGIC!r}")
    at = 4
    count = take("i", "the track count")[0]
    if count < 0:
        raise PxrError(f"negative track count {count}")
    tracks = []
    for index in range(count):
        take("I", f"track {index}")
        name = bytearray()
        while len(name) < NAME_MAX:
            byte = take("B", f"the name of track {index}")[0]
            if byte == 0:
                break
            name.append(byte)
        lists = []
        for fmt, kind in (("5f", "rotation"), ("4f", "position"), ("2f", "field-of-view")):
            keys = take("i", f"the {kind} key count of track {index}")[0]
            if keys < 0:
                raise PxrError(f"negative {kind} key count {keys} in track {index}")
            if at + keys * struct.calcsize("<" + fmt) > len(data):
                raise PxrError(f"the file ends inside the {kind} keys of track {index}")
            found = [take(fmt, "a key") for _ in range(keys)]
            for key in found:
                if not all(math.isfinite(v) for v in key):
                    raise PxrError(f"a {kind} key of track {index} holds a number that is not finite")
            lists.append(found)
        if not lists[0]:
            raise PxrError(f"track {index} has no rotation keys: the game does not play it")
        tracks.append(Track(bytes(name), *lists))
    return tracks


# ---------------------------------------------------------------------------
# Export: sampling the camera
# ---------------------------------------------------------------------------

def horizontal_fov_degrees(camera, render):
    """The horizontal field of view of `camera` (a Camera data block)."""
    if camera.type != 'PERSP':
        raise PxrError(f"the camera's lens is {camera.type.lower()}, not perspective: it has no field of view")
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


def game_rotation(matrix_world):
    """The game camera's rotation in Blender's world (float precision)."""
    q = matrix_world.to_3x3().normalized().to_quaternion() @ CAMERA_TO_GAME
    q.normalize()
    return q


def keyed_frames(camera_object):
    """Frames (possibly between whole frames) where the camera object or its
    lens carries a key."""
    frames = set()
    for owner in (camera_object, camera_object.data):
        action = owner.animation_data.action if owner.animation_data else None
        if action is None:
            continue
        for curve in action.fcurves:
            frames.update(round(point.co[0], 4) for point in curve.keyframe_points)
    return frames


def frames_to_export(scene, camera_object, only_keyed):
    first, last = scene.frame_start, scene.frame_end
    if not only_keyed:
        return list(range(first, last + 1))
    frames = sorted(f for f in keyed_frames(camera_object) if first <= f <= last)
    if not frames:
        raise PxrError(f"the camera \"{camera_object.name}\" has no keys in the scene's frames {first} to {last}")
    return frames


def set_frame(scene, frame):
    whole = math.floor(frame)
    scene.frame_set(int(whole), subframe=frame - whole)


def quaternion_product(a, b):
    """Hamilton product of (x, y, z, w) tuples in double precision."""
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def rotate(q, v):
    """v turned by the unit quaternion q (x, y, z, w)."""
    x, y, z, _ = quaternion_product(quaternion_product(q, (v[0], v[1], v[2], 0.0)), (-q[0], -q[1], -q[2], q[3]))
    return (x, y, z)


def track_name(name, warnings):
    """ASCII, at most 30 bytes; a warning when the name had to change."""
    ascii_name = "".join(c if 32 <= ord(c) < 127 else "_" for c in name)[:NAME_MAX]
    if ascii_name != name:
        warnings.append(f"the track's name \"{name}\" is stored as \"{ascii_name}\" "
                        f"(ASCII, at most {NAME_MAX} characters)")
    return ascii_name.encode("ascii")


def camera_track(scene, camera_object, only_keyed, start, warnings):
    """The camera's motion as a Track."""
    fps = scene.render.fps / scene.render.fps_base
    frames = frames_to_export(scene, camera_object, only_keyed)
    samples = []
    current, current_subframe = scene.frame_current, scene.frame_subframe
    try:
        for frame in frames:
            set_frame(scene, frame)
            matrix = camera_object.matrix_world
            q = game_rotation(matrix)
            samples.append((frame, (q.x, q.y, q.z, q.w), tuple(matrix.translation),
                            horizontal_fov_degrees(camera_object.data, scene.render)))
    finally:
        scene.frame_set(current, subframe=current_subframe)

    first_frame, first_rotation, first_position, _ = samples[0]
    back = (-first_rotation[0], -first_rotation[1], -first_rotation[2], first_rotation[3])
    rotation, position, fov = [], [], []
    previous = None
    for frame, q, p, degrees in samples:
        if start == 'FIRST':
            # The turn from the start pose, and the way from it along its axes.
            q = quaternion_product(back, q)
            length = math.sqrt(sum(c * c for c in q))
            q = tuple(float32(c / length) for c in q)
            p = tuple(float32(c) for c in rotate(back, [a - b for a, b in zip(p, first_position)]))
        # q and -q are one rotation: each takes the sign nearer its
        # predecessor's, so that the game's slerp turns the short way.
        if previous is not None and sum(a * b for a, b in zip(q, previous)) < 0:
            q = tuple(-c for c in q)
        previous = q
        time = time_units((frame - first_frame) / fps)
        rotation.append((time,) + q)
        position.append((time,) + p)
        fov.append((time, float32_of_text(degrees)))
    return Track(track_name(camera_object.name, warnings), rotation, position, fov)


def export_camera(scene, camera_object, filepath, only_keyed=False, start='FIRST'):
    """Writes the camera's motion to `filepath`; returns warnings."""
    if camera_object is None:
        raise PxrError("the scene has no active camera")
    if camera_object.type != 'CAMERA':
        raise PxrError(f"\"{camera_object.name}\" is not a camera object")
    warnings = []
    track = camera_track(scene, camera_object, only_keyed, start, warnings)
    if track.rotation[-1][0] * 1000 / TIME_UNITS_PER_SECOND < 1:
        warnings.append("the track lasts less than 1 ms: the game ends it on its first frame")
    write_pxr(filepath, [track])
    return warnings


# ---------------------------------------------------------------------------
# Import: tracks as cameras
# ---------------------------------------------------------------------------

def key_channel(action, data_path, index, frames, values):
    curve = action.fcurves.find(data_path, index=index) or action.fcurves.new(data_path, index=index)
    curve.keyframe_points.add(len(frames))
    flat = [number for pair in zip(frames, values) for number in pair]
    curve.keyframe_points.foreach_set("co", flat)
    for point in curve.keyframe_points:
        point.interpolation = 'LINEAR'
    curve.update()


def import_track(context, track, fps):
    """A camera at the scene's origin that moves as the track plays."""
    scene = context.scene
    name = track.name.decode("latin-1") or "pxr track"
    data = bpy.data.cameras.new(name)
    data.sensor_fit = 'HORIZONTAL'
    camera = bpy.data.objects.new(name, data)
    scene.collection.objects.link(camera)
    camera.rotation_mode = 'QUATERNION'
    camera[IMPORTED_MARK] = True

    def frame_of(time):
        return scene.frame_start + time / TIME_UNITS_PER_SECOND * fps

    to_blender = CAMERA_TO_GAME.inverted()
    camera.animation_data_create()
    action = bpy.data.actions.new(name + " motion")
    camera.animation_data.action = action
    frames = [frame_of(k[0]) for k in track.rotation]
    blender = []
    for key in track.rotation:
        q = Quaternion((key[4], key[1], key[2], key[3])) @ to_blender
        blender.append((q.w, q.x, q.y, q.z))
    for i in range(4):
        key_channel(action, "rotation_quaternion", i, frames, [q[i] for q in blender])
    if track.position:
        frames = [frame_of(k[0]) for k in track.position]
        for i in range(3):
            key_channel(action, "location", i, frames, [k[1 + i] for k in track.position])
    if track.fov:
        data.animation_data_create()
        lens_action = bpy.data.actions.new(name + " lens")
        data.animation_data.action = lens_action
        frames = [frame_of(k[0]) for k in track.fov]
        lenses = [data.sensor_width / (2 * math.tan(math.radians(k[1]) / 2)) for k in track.fov]
        key_channel(lens_action, "lens", 0, frames, lenses)
    last = max(frame_of(keys[-1][0]) for keys in (track.rotation, track.position, track.fov) if keys)
    scene.frame_end = max(scene.frame_end, math.ceil(last))
    return camera


def import_pxr(context, filepath):
    """Every track of the file as a camera; the first becomes the scene's."""
    tracks = read_pxr(filepath)
    if not tracks:
        raise PxrError("the file has no tracks")
    scene = context.scene
    fps = scene.render.fps / scene.render.fps_base
    cameras = [import_track(context, track, fps) for track in tracks]
    scene.camera = cameras[0]
    return cameras


# ---------------------------------------------------------------------------
# Blender's side: operators and menus
# ---------------------------------------------------------------------------

START_ITEMS = [
    ('FIRST', "First frame", "The camera at the first exported frame is where the free camera is when the track "
                             "starts"),
    ('ORIGIN', "Origin", "Blender's origin and axes are the free camera's place and right, forward, up when the "
                         "track starts (as import makes them)"),
]


class EXPORT_SCENE_OT_pelorix_pxr(bpy.types.Operator, ExportHelper):
    """Export a camera's motion as a Pelorix camera animation"""
    bl_idname = "export_scene.pelorix_pxr"
    bl_label = "Export .pxr"
    filename_ext = ".pxr"
    filter_glob: StringProperty(default="*.pxr", options={'HIDDEN'})

    camera: StringProperty(name="Camera", default="",
                           description="The camera object to export; empty: the scene's active camera")
    frames: EnumProperty(
        name="Frames",
        items=[('ALL', "Every frame", "A key at each frame of the scene's range: exactly Blender's motion"),
               ('KEYED', "Keyed frames", "A key at each frame where the camera or its lens is keyed")],
        default='ALL')
    start: EnumProperty(name="Start pose", items=START_ITEMS, default='FIRST')

    def invoke(self, context, event):
        # A camera that import made stands at the origin: export it from there.
        chosen = bpy.data.objects.get(self.camera) if self.camera else context.scene.camera
        if chosen is not None and chosen.get(IMPORTED_MARK):
            self.start = 'ORIGIN'
        return super().invoke(context, event)

    def draw(self, context):
        self.layout.prop_search(self, "camera", bpy.data, "objects")
        self.layout.prop(self, "frames")
        self.layout.prop(self, "start")

    def execute(self, context):
        if self.camera:
            camera = bpy.data.objects.get(self.camera)
            if camera is None:
                self.report({'ERROR'}, f"pxr export: there is no object \"{self.camera}\"")
                return {'CANCELLED'}
        else:
            camera = context.scene.camera
        try:
            warnings = export_camera(context.scene, camera, self.filepath, self.frames == 'KEYED', self.start)
        except (PxrError, OSError) as error:
            self.report({'ERROR'}, f"pxr export: {error}")
            return {'CANCELLED'}
        for warning in warnings:
            self.report({'WARNING'}, warning)
        return {'FINISHED'}


class IMPORT_SCENE_OT_pelorix_pxr(bpy.types.Operator, ImportHelper):
    """Import the tracks of a Pelorix camera animation as animated cameras"""
    bl_idname = "import_scene.pelorix_pxr"
    bl_label = "Import .pxr"
    filename_ext = ".pxr"
    filter_glob: StringProperty(default="*.pxr", options={'HIDDEN'})

    def execute(self, context):
        try:
            cameras = import_pxr(context, self.filepath)
        except (PxrError, OSError) as error:
            self.report({'ERROR'}, f"pxr import: {error}")
            return {'CANCELLED'}
        self.report({'INFO'}, f"pxr import: {len(cameras)} {'track' if len(cameras) == 1 else 'tracks'} as cameras")
        return {'FINISHED'}


def export_entry(self, context):
    self.layout.operator(EXPORT_SCENE_OT_pelorix_pxr.bl_idname, text="Pelorix camera animation (.pxr)")


def import_entry(self, context):
    self.layout.operator(IMPORT_SCENE_OT_pelorix_pxr.bl_idname, text="Pelorix camera animation (.pxr)")


CLASSES = (EXPORT_SCENE_OT_pelorix_pxr, IMPORT_SCENE_OT_pelorix_pxr)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_export.append(export_entry)
    bpy.types.TOPBAR_MT_file_import.append(import_entry)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(import_entry)
    bpy.types.TOPBAR_MT_file_export.remove(export_entry)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)


if __name__ == "__main__":
    register()
