"""Pelorix camera animations (.pxr) in Blender: export and import.

Install it from Edit > Preferences > Add-ons > Install... (this one file), and
tick it. It needs nothing else: it reads and writes .pxr files itself.

File > Export > Pelorix camera animation (.pxr) writes the motion of the
scene's active camera, or of a camera chosen in the export options:
- "Every frame": a key in each list at every frame of the scene's range.
- "Keyed frames": each list keyed where the camera's own channels of its kind
  are keyed (rotation: its rotation and delta rotation; position: its
  location and delta location; field of view: the lens and sensor size),
  within the scene's range. A list whose kind is keyed nowhere takes the
  frames of the others, and the rotation list reaches the last of them,
  since the game plays a track until its last rotation key. The game moves
  in straight lines and turns along the shortest arc between keys, whatever
  curve Blender draws between them.

File > Import > Pelorix camera animation (.pxr) makes one animated camera for
each track of a file, standing at the scene's origin, so that any animation
can be seen, edited and exported again:
- The scene runs at 30 frames a second from frame 0 to the end of the longest
  track, so that a frame is the file's 1/30 s and a key's frame is its time.
- The track's turns are keyed on the camera's Delta Rotation (Object
  properties > Transform > Delta Transform), the file's numbers as they are;
  its own Rotation stays 90 degrees about X, which makes a Blender camera look
  along the track's forward. Rotating the camera and keying its Rotation turns
  it further, on top of the track.
- Positions are keyed on its Location. The field of view is keyed on the
  camera data's property "pelorix_fov" (Object Data properties > Custom
  Properties), in degrees as the game has it, and the lens follows it through
  a driver (the sensor fitted horizontally, 36 mm wide unless a wider view
  needs more); change the field of view there. A track without field-of-view
  keys leaves the lens unkeyed at the game's default 70 degrees.
- The camera keeps what the track had: which of the three lists, its name,
  its frames and frame rate (custom properties "pelorix_pxr_..."). Its export
  starts at the origin and at the keyed frames, writes the lists the track
  had and any that the camera has been keyed in since, and the track's own
  name while the camera keeps the name import gave it. Exported unchanged,
  it gives the track's bytes back, but for the reserved word (written as 0)
  and keys after Blender's last frame, 1048574.

How Blender's camera becomes the game's:
- The track starts where the free camera is when playback starts. With "Start
  pose: First frame" (the default) the camera at the scene's first frame is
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
- Frames become time from the scene's first frame at the scene's frame rate
  (fps / fps_base); the file counts time in 1/30 s.
- The camera's name is the track's name: ASCII, at most 30 characters; a name
  that is not is cut down (other characters become "_") with a warning.

A camera without a parent or constraints, in quaternion rotation mode, whose
channels only its action animates, is read from its channels in double
precision: its keys' own numbers at the keyed frames, so that what a file put
there goes back unchanged. Any other is sampled from Blender's world matrix.

Import keys the camera with linear interpolation, as the game plays; Blender
blends quaternions component by component, which differs from the game's
turn only between keys far apart.

Each number is rounded to a 32-bit float as pxr rounds the decimal text of
JSON, so that the bytes are those `pxr build` makes of the same camera.
"""

bl_info = {
    "name": "Pelorix camera animation (.pxr)",
    "author": "Pelorix",
    "version": (2, 1, 0),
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
# What import leaves on each camera it makes
# ---------------------------------------------------------------------------

KINDS = ("rotation", "position", "fov")
IMPORTED_MARK = "pelorix_pxr_imported"          # True: export starts at the origin, at the keyed frames
LISTS_PROPERTY = "pelorix_pxr_lists"            # the key lists the track had, e.g. "rotation position"
TRACK_NAME_PROPERTY = "pelorix_pxr_track_name"  # the track's name as the file held it (Latin-1)
OBJECT_NAME_PROPERTY = "pelorix_pxr_object_name"  # the name Blender gave the camera
FRAMES_PROPERTY = "pelorix_pxr_frames"          # the scene's first and last frame that the track needs
FPS_PROPERTY = "pelorix_pxr_fps"                # and its frame rate: one frame per 1/30 s
# On the camera's data: the track's field of view in degrees, keyed with the
# file's numbers; a driver makes the lens of it.
FOV_PROPERTY = "pelorix_fov"
FOV_PATH = '["pelorix_fov"]'

# Blender's last frame: a key after it lies outside every scene's range.
MAX_FRAME = 1048574
# Blender's shortest lens in mm; the sensor is widened for views wider
# than 36 mm of sensor shows with it.
MIN_LENS = 1.0
SENSOR_WIDTH = 36.0
GAME_FOV = 70.0  # what the game shows while a track leaves the field of view alone

# The channels whose keys make the keys of each list.
CHANNELS = {
    "rotation": ("object", ("rotation_quaternion", "rotation_euler", "rotation_axis_angle",
                            "delta_rotation_quaternion", "delta_rotation_euler")),
    "position": ("object", ("location", "delta_location")),
    "fov": ("data", ("lens", "sensor_width", "sensor_height", FOV_PATH)),
}


# ---------------------------------------------------------------------------
# Export: the camera at its frames
# ---------------------------------------------------------------------------

def fov_of_lens(sensor, lens):
    return math.degrees(2 * math.atan(sensor / (2 * lens)))


def horizontal_fov_degrees(lens_type, fit, lens, sensor_width, sensor_height, render):
    """The horizontal field of view of a camera lens at the render's size."""
    if lens_type != 'PERSP':
        raise PxrError(f"the camera's lens is {lens_type.lower()}, not perspective: it has no field of view")
    width = render.resolution_x * render.pixel_aspect_x
    height = render.resolution_y * render.pixel_aspect_y
    aspect = width / height
    if fit == 'AUTO':
        # The sensor width spans the longer side of the picture.
        if aspect >= 1:
            return fov_of_lens(sensor_width, lens)
        half_vertical = math.atan(sensor_width / (2 * lens))
    elif fit == 'HORIZONTAL':
        return fov_of_lens(sensor_width, lens)
    else:
        half_vertical = math.atan(sensor_height / (2 * lens))
    return math.degrees(2 * math.atan(math.tan(half_vertical) * aspect))


def game_rotation(matrix_world):
    """The game camera's rotation in Blender's world (float precision)."""
    q = matrix_world.to_3x3().normalized().to_quaternion() @ CAMERA_TO_GAME
    q.normalize()
    return q


def owner_of(camera_object, kind):
    return camera_object if CHANNELS[kind][0] == "object" else camera_object.data


def kind_curves(camera_object, kind):
    owner = owner_of(camera_object, kind)
    action = owner.animation_data.action if owner.animation_data else None
    if action is None:
        return []
    return [curve for curve in action.fcurves if curve.data_path in CHANNELS[kind][1]]


def frames_in(curve, first, last):
    return [point.co[0] for point in curve.keyframe_points if first <= point.co[0] <= last]


def kind_frames(curves, first, last):
    """The frames of a list's keys in the range: the frames its curves all
    key, each as often as they key it (twice at a cut), or else every frame
    any of them keys, once."""
    lists = [frames for frames in (frames_in(curve, first, last) for curve in curves) if frames]
    if not lists:
        return []
    if all(frames == lists[0] for frames in lists):
        return lists[0]
    return sorted(set(frame for frames in lists for frame in frames))


def lists_to_write(camera_object):
    """A camera that import made writes the lists its track had, and those
    the user has keyed since; any other writes all three."""
    if not camera_object.get(IMPORTED_MARK):
        return KINDS
    had = str(camera_object.get(LISTS_PROPERTY, "")).split()
    return tuple(kind for kind in KINDS if kind == "rotation" or kind in had or kind_curves(camera_object, kind))


def export_frames(scene, camera_object, kinds, only_keyed):
    """The frames of each list's keys."""
    first, last = scene.frame_start, scene.frame_end
    if not only_keyed:
        every = list(range(first, last + 1))
        return {kind: every for kind in kinds}
    frames = {kind: kind_frames(kind_curves(camera_object, kind), first, last) for kind in kinds}
    union = sorted(set(frame for kind_list in frames.values() for frame in kind_list))
    if not union:
        raise PxrError(f"the camera \"{camera_object.name}\" has no keys in the scene's frames {first} to {last}")
    for kind in kinds:
        if not frames[kind]:
            frames[kind] = union  # not keyed itself: taken where the others are
    # The game plays a track until its last rotation key.
    if frames["rotation"][-1] < union[-1]:
        frames["rotation"] = frames["rotation"] + [union[-1]]
    return frames


def plain_animation(owner, driven=()):
    """Its channels are its action's curves, nothing else: no NLA, and no
    drivers but on the paths `driven`."""
    data = owner.animation_data
    return data is None or (all(curve.data_path in driven for curve in data.drivers) and not data.nla_tracks
                            and data.action_influence == 1.0 and data.action_blend_type == 'REPLACE')


def lens_follows_fov(data):
    """Whether the lens is made of the field-of-view property, as import
    sets it up: the property is then the field of view."""
    if data.get(FOV_PROPERTY) is None or data.animation_data is None:
        return False
    driver = data.animation_data.drivers.find("lens")
    return driver is not None and not driver.mute and any(
        target.data_path == FOV_PATH for variable in driver.driver.variables for target in variable.targets)


def read_directly(camera_object):
    """Whether the camera's own channels make its place and turn in the
    world. Then they are read in double precision, and the numbers a file
    put there go back unchanged; otherwise Blender's world matrix is
    sampled."""
    return (camera_object.parent is None and all(c.mute for c in camera_object.constraints)
            and camera_object.rotation_mode == 'QUATERNION' and plain_animation(camera_object))


def channel_values(owner, path, size, frames):
    """[values of the channel's components] at `frames`: at a frame where a
    curve has a key, the key's own value (at a frame given twice, a cut, its
    first and second key there), elsewhere the curve evaluated, and without
    a curve the property as it stands."""
    action = owner.animation_data.action if owner.animation_data else None
    standing = list(owner.path_resolve(path)) if size > 1 else [owner.path_resolve(path)]
    result = []
    for index in range(size):
        curve = action.fcurves.find(path, index=index) if action else None
        if curve is None:
            result.append([standing[index]] * len(frames))
            continue
        keyed = {}
        if not curve.modifiers:
            for point in curve.keyframe_points:
                keyed.setdefault(point.co[0], []).append(point.co[1])
        seen = {}
        values = []
        for frame in frames:
            at = keyed.get(frame, ())
            if at:
                values.append(at[min(seen.get(frame, 0), len(at) - 1)])
                seen[frame] = seen.get(frame, 0) + 1
            else:
                values.append(curve.evaluate(frame))
        result.append(values)
    return list(zip(*result))


def set_frame(scene, frame):
    whole = math.floor(frame)
    scene.frame_set(int(whole), subframe=frame - whole)


def sampled(scene, frames, read):
    """read() at each frame, with the scene set to it."""
    current, current_subframe = scene.frame_current, scene.frame_subframe
    values = {}
    try:
        for frame in frames:
            if frame not in values:
                set_frame(scene, frame)
                values[frame] = read()
    finally:
        scene.frame_set(current, subframe=current_subframe)
    return [values[frame] for frame in frames]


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


HALF = math.sqrt(0.5)
CAMERA_TO_GAME_XYZW = (-HALF, 0.0, 0.0, HALF)


def unit(q):
    """q normalized, unless it is of unit length within a float's rounding:
    a quaternion read from a file then goes back as it came."""
    length = math.sqrt(sum(c * c for c in q))
    if abs(length - 1) <= 1e-6:
        return q
    return tuple(c / length for c in q)


def rotations_at(scene, camera_object, frames):
    """The game camera's rotation at each frame, (x, y, z, w), and whether
    it was read from the channels (its sign then is the keys')."""
    if read_directly(camera_object):
        # Blender turns the camera by its delta rotation after its rotation.
        delta = channel_values(camera_object, "delta_rotation_quaternion", 4, frames)
        own = channel_values(camera_object, "rotation_quaternion", 4, frames)
        turns = []
        for (dw, dx, dy, dz), (w, x, y, z) in zip(delta, own):
            own_turn = quaternion_product((x, y, z, w), CAMERA_TO_GAME_XYZW)
            if own_turn[:3] == (0, 0, 0) and own_turn[3] > 0:
                # The camera's own rotation is the quarter turn that import
                # gives it (Blender normalizes it): the delta is the game's
                # rotation, number for number.
                q = (dx, dy, dz, dw)
            else:
                q = quaternion_product((dx, dy, dz, dw), own_turn)
            turns.append(unit(q))
        return turns, True

    def read():
        q = game_rotation(camera_object.matrix_world)
        return (q.x, q.y, q.z, q.w)
    return sampled(scene, frames, read), False


def positions_at(scene, camera_object, frames):
    if read_directly(camera_object):
        places = channel_values(camera_object, "location", 3, frames)
        deltas = channel_values(camera_object, "delta_location", 3, frames)
        # Adding a zero delta would turn -0 into 0.
        return [p if not any(d) else tuple(a + b for a, b in zip(p, d)) for p, d in zip(places, deltas)]
    return sampled(scene, frames, lambda: tuple(camera_object.matrix_world.translation))


def fovs_at(scene, camera_object, frames):
    data = camera_object.data
    render = scene.render
    if lens_follows_fov(data) and plain_animation(data, driven=("lens",)):
        return [degrees for (degrees,) in channel_values(data, FOV_PATH, 1, frames)]
    if plain_animation(data):
        lenses = channel_values(data, "lens", 1, frames)
        widths = channel_values(data, "sensor_width", 1, frames)
        heights = channel_values(data, "sensor_height", 1, frames)
        return [horizontal_fov_degrees(data.type, data.sensor_fit, lens, width, height, render)
                for (lens,), (width,), (height,) in zip(lenses, widths, heights)]
    return sampled(scene, frames, lambda: horizontal_fov_degrees(data.type, data.sensor_fit, data.lens,
                                                                 data.sensor_width, data.sensor_height, render))


def track_name(name, warnings):
    """ASCII, at most 30 bytes; a warning when the name had to change."""
    ascii_name = "".join(c if 32 <= ord(c) < 127 else "_" for c in name)[:NAME_MAX]
    if ascii_name != name:
        warnings.append(f"the track's name \"{name}\" is stored as \"{ascii_name}\" "
                        f"(ASCII, at most {NAME_MAX} characters)")
    return ascii_name.encode("ascii")


def exported_name(camera_object, warnings):
    """The track's own name for a camera import made and nobody renamed
    (Blender's names are unique and never empty; a track's need not be)."""
    if camera_object.get(IMPORTED_MARK) and camera_object.get(OBJECT_NAME_PROPERTY) == camera_object.name:
        name = camera_object.get(TRACK_NAME_PROPERTY)
        if isinstance(name, str) and all(0 < ord(c) < 256 for c in name) and len(name) <= NAME_MAX:
            return name.encode("latin-1")
    return track_name(camera_object.name, warnings)


def imported_scene_warnings(scene, camera_object, only_keyed):
    """What differs from the scene that import set up for the track."""
    recorded_fps, recorded_frames = camera_object.get(FPS_PROPERTY), camera_object.get(FRAMES_PROPERTY)
    if not camera_object.get(IMPORTED_MARK) or recorded_fps is None or recorded_frames is None:
        return []
    warnings = []
    fps = scene.render.fps / scene.render.fps_base
    if abs(fps - recorded_fps) > 1e-9:
        warnings.append(f"the scene runs at {fps:g} frames a second, the track was imported at {recorded_fps:g}: "
                        f"its times change by {recorded_fps / fps:g}")
    first, last = recorded_frames[0], recorded_frames[1]
    if (scene.frame_start, scene.frame_end) != (first, last) and (not only_keyed or scene.frame_end < last
                                                                   or scene.frame_start != first):
        warnings.append(f"the scene's frames {scene.frame_start} to {scene.frame_end} are not the {first} to "
                        f"{last} that the track \"{camera_object.name}\" was imported with")
    return warnings


def camera_track(scene, camera_object, only_keyed, start, warnings):
    """The camera's motion as a Track. Time 0 is the scene's first frame."""
    fps = scene.render.fps / scene.render.fps_base
    first = scene.frame_start
    kinds = lists_to_write(camera_object)
    frames = export_frames(scene, camera_object, kinds, only_keyed)

    def time(frame):
        return float32_of_text((frame - first) * TIME_UNITS_PER_SECOND / fps)

    (start_rotation,), _ = rotations_at(scene, camera_object, [first])
    start_position, = positions_at(scene, camera_object, [first])
    back = (-start_rotation[0], -start_rotation[1], -start_rotation[2], start_rotation[3])

    turns, from_channels = rotations_at(scene, camera_object, frames["rotation"])
    rotation = []
    previous = None
    for frame, q in zip(frames["rotation"], turns):
        if start == 'FIRST':
            # The turn from the start pose.
            q = quaternion_product(back, q)
            length = math.sqrt(sum(c * c for c in q))
            q = tuple(float32(c / length) for c in q)
        else:
            q = tuple(float32_of_text(c) for c in q)
        # q and -q are one rotation. A sampled one takes the sign nearer its
        # predecessor's, so that the numbers run smoothly; keys keep theirs.
        if previous is not None and not from_channels and sum(a * b for a, b in zip(q, previous)) < 0:
            q = tuple(-c for c in q)
        previous = q
        rotation.append((time(frame),) + q)

    position = []
    if "position" in kinds:
        for frame, p in zip(frames["position"], positions_at(scene, camera_object, frames["position"])):
            if start == 'FIRST':
                # The way from the start pose along its axes.
                p = tuple(float32(c) for c in rotate(back, [a - b for a, b in zip(p, start_position)]))
            else:
                p = tuple(float32_of_text(c) for c in p)
            position.append((time(frame),) + p)

    fov = []
    if "fov" in kinds:
        for frame, degrees in zip(frames["fov"], fovs_at(scene, camera_object, frames["fov"])):
            fov.append((time(frame), float32_of_text(degrees)))
    return Track(exported_name(camera_object, warnings), rotation, position, fov)


def export_camera(scene, camera_object, filepath, only_keyed=False, start='FIRST'):
    """Writes the camera's motion to `filepath`; returns warnings."""
    if camera_object is None:
        raise PxrError("the scene has no active camera")
    if camera_object.type != 'CAMERA':
        raise PxrError(f"\"{camera_object.name}\" is not a camera object")
    warnings = imported_scene_warnings(scene, camera_object, only_keyed)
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


def follow_fov(data, name, fov_keys):
    """Keys the field of view on the data's property, in degrees as the
    file has them (a 32-bit lens cannot hold every one of them exactly),
    and drives the lens from it: Blender's own expressions, no script."""
    data[FOV_PROPERTY] = fov_keys[0][1]
    data.animation_data_create()
    data.animation_data.action = bpy.data.actions.new(name + " field of view")
    key_channel(data.animation_data.action, FOV_PATH, 0, [k[0] for k in fov_keys], [k[1] for k in fov_keys])
    driver = data.driver_add("lens").driver
    driver.type = 'SCRIPTED'
    variable = driver.variables.new()
    variable.name = "fov"
    variable.targets[0].id_type = 'CAMERA'
    variable.targets[0].id = data
    variable.targets[0].data_path = FOV_PATH
    # Kept inside what a lens can show: 0 and 180 degrees have none.
    driver.expression = f"{data.sensor_width:g} / (2 * tan(radians(min(max(fov, 0.001), 179.999)) / 2))"


def sensor_for(track):
    """36 mm, or as wide as the widest view needs with the shortest lens."""
    widest = max((k[1] for k in track.fov if 0 < k[1] < 180), default=0)
    needed = 2 * math.tan(math.radians(widest) / 2) * MIN_LENS
    return SENSOR_WIDTH if needed <= SENSOR_WIDTH * 0.99 else float(math.ceil(needed * 1.01) + 1)


def import_track(scene, track, last_frame, warnings):
    """A camera at the scene's origin that moves as the track plays.

    Frames are key times: the scene runs at 30 frames a second from frame 0.
    The turns are keyed on the camera's delta rotation, the file's numbers
    as they are; its own rotation stays a quarter turn about X, which makes
    a Blender camera (looking along its -Z) look along the track's forward."""
    text_name = track.name.decode("latin-1")
    name = text_name or "pxr track"
    data = bpy.data.cameras.new(name)
    data.sensor_fit = 'HORIZONTAL'
    data.sensor_width = sensor_for(track)
    camera = bpy.data.objects.new(name, data)
    scene.collection.objects.link(camera)
    camera.rotation_mode = 'QUATERNION'
    camera.rotation_quaternion = (HALF, HALF, 0.0, 0.0)  # 90 degrees about X
    camera[IMPORTED_MARK] = True
    camera[LISTS_PROPERTY] = " ".join(kind for kind, keys in zip(KINDS, (track.rotation, track.position, track.fov))
                                      if keys)
    camera[TRACK_NAME_PROPERTY] = text_name
    camera[OBJECT_NAME_PROPERTY] = camera.name
    camera[FRAMES_PROPERTY] = (0, last_frame)
    camera[FPS_PROPERTY] = TIME_UNITS_PER_SECOND

    camera.animation_data_create()
    action = bpy.data.actions.new(name + " motion")
    camera.animation_data.action = action
    times = [k[0] for k in track.rotation]
    for i, field in enumerate((4, 1, 2, 3)):  # Blender's w x y z from the file's x y z w
        key_channel(action, "delta_rotation_quaternion", i, times, [k[field] for k in track.rotation])
    if track.position:
        times = [k[0] for k in track.position]
        for i in range(3):
            key_channel(action, "location", i, times, [k[1 + i] for k in track.position])
    if track.fov:
        follow_fov(data, name, track.fov)
        impossible = [k[1] for k in track.fov if not 0 < k[1] < 180]
        if impossible:
            warnings.append(f"track \"{name}\": no lens shows a field of view of {impossible[0]:g} degrees "
                            f"({len(impossible)} keys): Blender's view differs there, the export does not")
    else:
        # Unkeyed, so not exported: what the game shows by default.
        data.lens = data.sensor_width / (2 * math.tan(math.radians(GAME_FOV) / 2))
    late = [k[0] for keys in (track.rotation, track.position, track.fov) for k in keys if k[0] > MAX_FRAME]
    if late:
        warnings.append(f"track \"{name}\": {len(late)} keys lie after frame {MAX_FRAME}, Blender's last; "
                        f"export leaves them out")
    return camera


def import_pxr(context, filepath):
    """Every track of the file as a camera; the first becomes the scene's.
    The scene runs at 30 frames a second, a frame for each 1/30 s of the
    file, from frame 0 to the end of the longest track. Returns the cameras
    and warnings."""
    tracks = read_pxr(filepath)
    if not tracks:
        raise PxrError("the file has no tracks")
    scene = context.scene
    warnings = []
    last_frames = [min(math.ceil(track.rotation[-1][0]), MAX_FRAME) for track in tracks]
    scene.render.fps, scene.render.fps_base = int(TIME_UNITS_PER_SECOND), 1.0
    scene.frame_start = 0
    scene.frame_end = max(last_frames)
    cameras = [import_track(scene, track, last, warnings) for track, last in zip(tracks, last_frames)]
    scene.camera = cameras[0]
    scene.frame_set(0)
    return cameras, warnings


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
               ('KEYED', "Keyed frames", "Each list's keys where the camera's own channels of its kind are keyed "
                                         "(the game plays straight lines between them)")],
        default='ALL')
    start: EnumProperty(name="Start pose", items=START_ITEMS, default='FIRST')

    def invoke(self, context, event):
        # A camera that import made stands at the origin, and its keys are
        # the track's: export it from there, key for key.
        chosen = bpy.data.objects.get(self.camera) if self.camera else context.scene.camera
        if chosen is not None and chosen.get(IMPORTED_MARK):
            self.start = 'ORIGIN'
            self.frames = 'KEYED'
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
            cameras, warnings = import_pxr(context, self.filepath)
        except (PxrError, OSError) as error:
            self.report({'ERROR'}, f"pxr import: {error}")
            return {'CANCELLED'}
        for warning in warnings:
            self.report({'WARNING'}, f"pxr import: {warning}")
        scene = context.scene
        self.report({'INFO'}, f"pxr import: {len(cameras)} {'track' if len(cameras) == 1 else 'tracks'} as cameras; "
                              f"the scene runs at 30 frames a second, frames {scene.frame_start} to {scene.frame_end}")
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
