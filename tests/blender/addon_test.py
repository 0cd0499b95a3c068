"""The Blender add-on pelorix_pxr.py, installed and run in Blender without a window:

    blender -b --factory-startup --python addon_test.py -- PXR ADDON REFERENCE DEMO FOLDER

Installs the add-on from its file through Blender's own add-on installer and
enables it. Builds a scene with a camera keyed at three frames and exports it
(every frame, keyed frames): the poses read back are compared with poses
worked out by hand, and the bytes with those of the export through `pxr
build` (REFERENCE, the add-on as it was). Then the start pose, names, the
refusals, and import: the demo's tracks as cameras, exported again with
every key kept. Every file written is checked with `pxr validate`. Exits 1
on the first failure, 0 when all pass.
"""
import importlib.util
import math
import os
import struct
import subprocess
import sys
import traceback

import bpy
from mathutils import Quaternion

ARGUMENTS = sys.argv[sys.argv.index("--") + 1:]
PXR, ADDON, REFERENCE, DEMO, FOLDER, CORPUS_WRITER = ARGUMENTS[:6]
JSON_SOURCES = ARGUMENTS[6:]  # the assets' JSON descriptions, built into tracks
REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(ADDON))))

# ---------------------------------------------------------------------------
# Reading a .pxr file, independently of the add-on
# ---------------------------------------------------------------------------


def read_pxr(path, whole=False):
    """[(name, rotation, position, fov)] with keys as tuples, time first.
    With `whole`: also each track's reserved word, and the bytes after the
    last track."""
    data = open(path, "rb").read()
    assert data[:4] == b"PXR1", data[:4]
    at = 4

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    tracks, reserved = [], []
    for _ in range(take("i")[0]):
        reserved.append(take("I")[0])
        name = b""
        while len(name) < 30:
            byte = data[at:at + 1]
            at += 1
            if byte == b"\0":
                break
            name += byte
        lists = [[take(fmt) for _ in range(take("i")[0])] for fmt in ("5f", "4f", "2f")]
        tracks.append((name.decode("latin-1"), *lists))
    if whole:
        return tracks, reserved, data[at:]
    assert at == len(data), f"{len(data) - at} bytes after the last track"
    return tracks


def track_bytes(name, rotation, position, fov, reserved=0):
    """A track record as the file holds it, written here field by field."""
    encoded = name.encode("latin-1")
    out = struct.pack("<I", reserved) + encoded + (b"\0" if len(encoded) < 30 else b"")
    for keys, fields in ((rotation, 5), (position, 4), (fov, 2)):
        out += struct.pack("<i", len(keys)) + b"".join(struct.pack("<%df" % fields, *key) for key in keys)
    return out


def validate(path, warnings=False):
    """`pxr validate` accepts the file, and without a warning unless `warnings`."""
    done = subprocess.run([PXR, "validate", path], capture_output=True, text=True)
    assert done.returncode == 0 and (warnings or done.stderr == ""), done.stderr


# ---------------------------------------------------------------------------
# The scene: a camera keyed at frames 1, 13 and 25 at 24 frames a second
# ---------------------------------------------------------------------------

HALF = math.sqrt(0.5)
# Frame: (location, rotation_euler in degrees, lens in mm), and what the game
# gets, worked out by hand: (seconds, quaternion x y z w, position, fov).
KEYS = {
    # Level, looking along +Y: the game's identity.
    1: (((0, 0, 0), (90, 0, 0), 18.0),
        (0.0, (0, 0, 0, 1), (0, 0, 0), 90.0)),                      # 2 atan(36 / 2 / 18)
    # Turned 90 degrees to the left: looks along -X, a quarter turn about Z.
    13: (((3, 4, 5), (90, 0, 90), 36.0),
         (0.5, (0, 0, HALF, HALF), (3, 4, 5), 53.13010235415598)),  # 2 atan(0.5)
    # Pitched 30 degrees down: -30 degrees about X.
    25: (((-2, 10, 1), (60, 0, 0), 50.0),
         (1.0, (-math.sin(math.radians(15)), 0, 0, math.cos(math.radians(15))), (-2, 10, 1),
          39.59775270904643)),                                       # 2 atan(18 / 50)
}


def make_scene():
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = 24, 1.0
    scene.render.resolution_x, scene.render.resolution_y = 1920, 1080
    scene.frame_start, scene.frame_end = 1, 25
    data = bpy.data.cameras.new("ShotCam")
    data.sensor_fit, data.sensor_width = 'AUTO', 36.0
    camera = bpy.data.objects.new("ShotCam", data)
    scene.collection.objects.link(camera)
    scene.camera = camera
    camera.rotation_mode = 'XYZ'
    for frame, ((location, degrees, lens), _) in KEYS.items():
        camera.location = location
        camera.rotation_euler = [math.radians(d) for d in degrees]
        data.lens = lens
        camera.keyframe_insert("location", frame=frame)
        camera.keyframe_insert("rotation_euler", frame=frame)
        data.keyframe_insert("lens", frame=frame)
    return scene


# ---------------------------------------------------------------------------
# Checks
# ---------------------------------------------------------------------------

def near(actual, expected, tolerance, what):
    for a, e in zip(actual, expected):
        if abs(a - e) > tolerance:
            raise AssertionError(f"{what}: {actual} is not {expected}")


def same_rotation(q, expected, tolerance, what):
    # q and -q are one rotation.
    sign = 1 if sum(a * b for a, b in zip(q, expected)) >= 0 else -1
    near([sign * c for c in q], expected, tolerance, what)


def export(name, **options):
    path = os.path.join(FOLDER, name)
    result = bpy.ops.export_scene.pelorix_pxr(filepath=path, **options)
    assert result == {'FINISHED'}, result
    validate(path)
    return path


def exported_track(name, **options):
    tracks = read_pxr(export(name, **options))
    assert len(tracks) == 1 and tracks[0][0] == "ShotCam", [t[0] for t in tracks]
    return tracks[0]


def check_key(track, index, expected, what):
    seconds, quat, position, fov = expected
    rotation_key, position_key, fov_key = track[1][index], track[2][index], track[3][index]
    for key in (rotation_key, position_key, fov_key):
        near([key[0]], [seconds * 30], 1e-4, what + " time")
    same_rotation(rotation_key[1:], quat, 2e-6, what + " rotation")
    near(position_key[1:], position, 1e-5, what + " position")
    near(fov_key[1:], [fov], 1e-4, what + " field of view")


def test_keyed_frames(scene):
    track = exported_track("keyed.pxr", frames='KEYED')
    assert [len(track[i]) for i in (1, 2, 3)] == [3, 3, 3], track
    for index, (frame, (_, expected)) in enumerate(sorted(KEYS.items())):
        check_key(track, index, expected, f"keyed frame {frame}")


def test_every_frame(scene):
    track = exported_track("every.pxr", frames='ALL')
    assert [len(track[i]) for i in (1, 2, 3)] == [25, 25, 25], [len(track[i]) for i in (1, 2, 3)]
    for frame, (_, expected) in KEYS.items():
        check_key(track, frame - 1, expected, f"frame {frame}")
    # Frame 7 is a quarter second in: 7.5 in 1/30 s.
    near([track[1][6][0]], [7.5], 1e-5, "frame 7 time")
    # Consecutive quaternions on one side, so every slerp takes the short way.
    for a, b in zip(track[1], track[1][1:]):
        assert sum(x * y for x, y in zip(a[1:], b[1:])) > 0, (a, b)


def test_same_bytes_as_through_pxr_build(scene):
    module_spec = importlib.util.spec_from_file_location("pxr_build_export", REFERENCE)
    reference = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(reference)
    for frames in ('ALL', 'KEYED'):
        ours = export(f"ours-{frames}.pxr", frames=frames, start='ORIGIN')
        theirs = os.path.join(FOLDER, f"theirs-{frames}.pxr")
        reference.export_pxr(scene, theirs, only_keyed=frames == 'KEYED', pxr_executable=PXR)
        a, b = open(ours, "rb").read(), open(theirs, "rb").read()
        assert a == b, f"{frames}: {len(a)} bytes from the add-on differ from {len(b)} through pxr build"


def test_first_frame_is_the_start_pose(scene):
    # The whole move, shifted and turned: exported from its first frame, the
    # track is the same as the move's from the origin.
    at_origin = exported_track("at-origin.pxr", frames='ALL')
    carrier = bpy.data.objects.new("Carrier", None)
    scene.collection.objects.link(carrier)
    carrier.location, carrier.rotation_euler = (40, -25, 7), (math.radians(10), 0, math.radians(-70))
    scene.camera.parent = carrier
    try:
        moved = exported_track("moved.pxr", frames='ALL')
        elsewhere = exported_track("moved-origin.pxr", frames='ALL', start='ORIGIN')
    finally:
        scene.camera.parent = None
        bpy.data.objects.remove(carrier)
    for a, b in zip(at_origin[1], moved[1]):
        near([b[0]], [a[0]], 0, "rotation key time")
        same_rotation(b[1:], a[1:], 3e-6, f"rotation at {a[0]}")
    for a, b in zip(at_origin[2], moved[2]):
        near(b[1:], a[1:], 2e-5, f"position at {a[0]}")
    # From the origin, the first key is where the carrier put the camera.
    near(elsewhere[2][0][1:], (40, -25, 7), 1e-4, "first position from the origin")


def test_rotation_reaches_the_last_key(scene):
    # The game plays a track until its last rotation key: with the turn keyed
    # up to frame 13 and the place up to 25, the rotation list still reaches
    # 25, holding the turn of frame 13 as Blender does.
    for curve in scene.camera.animation_data.action.fcurves:
        if curve.data_path == "rotation_euler":
            curve.keyframe_points.remove(curve.keyframe_points[-1])
    track = exported_track("short-turn.pxr", frames='KEYED')
    assert [k[0] for k in track[1]] == [k[0] for k in track[2]] == [0, 15, 30], (track[1], track[2])
    assert track[1][2][1:] == track[1][1][1:], track[1]
    near(track[2][2][1:], KEYS[25][1][2], 1e-5, "position at frame 25")


def test_vertical_sensor_fit(scene):
    # 24 mm lens on a 24 mm sensor height: 2 atan(0.5) vertically, and across
    # a 16:9 picture 2 atan(0.5 * 16 / 9) = 2 atan(8 / 9) = 83.26708 degrees.
    data = scene.camera.data
    data.animation_data_clear()
    data.sensor_fit, data.sensor_height, data.lens = 'VERTICAL', 24.0, 24.0
    track = exported_track("vertical.pxr", frames='KEYED')
    near(track[3][0][1:], [83.26708], 1e-4, "horizontal field of view")


def test_turn_through_half_a_turn(scene):
    # Yaw 150 to 210 degrees: the game's quaternions, (0, 0, sin(yaw / 2),
    # cos(yaw / 2)), pass w = 0 at frame 13 (yaw 180), where a quaternion made
    # afresh each frame changes sign. The export keeps one sign throughout.
    camera = scene.camera
    camera.animation_data_clear()
    for frame, yaw in ((1, 150), (25, 210)):
        camera.rotation_euler = (math.radians(90), 0, math.radians(yaw))
        camera.keyframe_insert("rotation_euler", frame=frame)
    track = exported_track("turn.pxr", frames='ALL', start='ORIGIN')
    for a, b in zip(track[1], track[1][1:]):
        assert sum(x * y for x, y in zip(a[1:], b[1:])) > 0, (a, b)
    same_rotation(track[1][12][1:], (0, 0, 1, 0), 2e-6, "frame 13 rotation")


def test_names_and_refusals(scene):
    addon = sys.modules["pelorix_pxr"]
    camera = scene.camera
    camera.name = "A camera name that is far too long, é"
    try:
        path = os.path.join(FOLDER, "long.pxr")
        warnings = addon.export_camera(scene, camera, path)
        assert len(warnings) == 1 and "stored as \"A camera name that is far too \"" in warnings[0], warnings
        assert read_pxr(path)[0][0] == "A camera name that is far too ", read_pxr(path)[0][0]
        camera.name = "café"
        addon.export_camera(scene, camera, path)
        assert read_pxr(path)[0][0] == "caf_", read_pxr(path)[0][0]
        validate(path)
    finally:
        camera.name = "ShotCam"
    scene.camera = None
    try:
        bpy.ops.export_scene.pelorix_pxr(filepath=os.path.join(FOLDER, "none.pxr"))
        raise AssertionError("exported without a camera")
    except RuntimeError as error:
        assert "the scene has no active camera" in str(error), error
    finally:
        scene.camera = camera
    assert not os.path.exists(os.path.join(FOLDER, "none.pxr"))
    # A chosen camera in place of the active one.
    other = bpy.data.objects.new("Other", bpy.data.cameras.new("Other"))
    scene.collection.objects.link(other)
    path = export("other.pxr", camera="Other")
    assert read_pxr(path)[0][0] == "Other"


def test_numbers_round_as_pxr_reads_them(scene):
    # pxr reads decimal text straight into a float; the add-on must round the
    # same way. 1 + 2^-24 lies exactly between two floats: as a double it
    # rounds to even (1.0), its text 1.0000000596046448 reads as the float
    # above.
    import json
    addon = sys.modules["pelorix_pxr"]
    values = [1 + 2 ** -24, 1 - 2 ** -25, 0.1, 1 / 3, 53.13010235415598, 7.5e-8, 123456.789]
    track = {"name": "t", "rotation": [{"time": v, "quat": [0, 0, 0, 1]} for v in sorted(values)],
             "fov": [{"time": 0, "fov": v} for v in values]}
    source, built = os.path.join(FOLDER, "numbers.json"), os.path.join(FOLDER, "numbers.pxr")
    with open(source, "w") as out:
        json.dump({"tracks": [track]}, out)
    done = subprocess.run([PXR, "build", source, "-o", built], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    (_, rotation, _, fov), = read_pxr(built)
    assert [k[1] for k in fov] == [addon.float32_of_text(v) for v in values], fov
    assert [k[0] for k in rotation] == [addon.float32_of_text(v) for v in sorted(values)], rotation
    assert addon.float32_of_text(1 + 2 ** -24) == 1 + 2 ** -23


# ---------------------------------------------------------------------------
# Import
# ---------------------------------------------------------------------------

def empty_scene(fps=24, frames=(1, 250)):
    """A new scene at another rate and range than a track needs."""
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = fps, 1.0
    scene.frame_start, scene.frame_end = frames
    return scene


def import_file(path):
    """The cameras import makes of the file's tracks, in track order."""
    addon = sys.modules["pelorix_pxr"]
    cameras, warnings = addon.import_pxr(bpy.context, path)
    return cameras, warnings


def export_track(camera, name, frames='KEYED', start='ORIGIN'):
    """The one track the add-on writes for the camera."""
    path = export(name, camera=camera.name, frames=frames, start=start)
    (track,) = read_pxr(path)
    return track, path


def quarter_turn_file():
    """One track "turn": level at time 0; at 30 a quarter turn to the left
    (the game's (0, 0, sin 45, cos 45)) and 10 units along the free camera's
    right; no field-of-view keys."""
    path = os.path.join(FOLDER, "turn-left.pxr")
    with open(path, "wb") as out:
        out.write(b"PXR1" + struct.pack("<i", 1) + track_bytes(
            "turn", [(0, 0, 0, 0, 1), (30, 0, 0, HALF, HALF)], [(0, 0, 0, 0), (30, 10, 0, 0)], []))
    return path


def test_import_sets_the_scene_and_keeps_the_lists(scene):
    scene = empty_scene()
    assert bpy.ops.import_scene.pelorix_pxr(filepath=quarter_turn_file()) == {'FINISHED'}
    camera = scene.camera
    assert [o.name for o in scene.objects] == ["turn"], [o.name for o in scene.objects]
    # A frame for each 1/30 s of the file, from 0 to the track's end.
    assert (scene.render.fps, scene.render.fps_base, scene.frame_start, scene.frame_end) == (30, 1.0, 0, 30)
    assert scene.camera == camera
    # At time 30 the Blender camera looks along the world's -X (turned left)
    # with Z up, and stands at X = 10.
    scene.frame_set(30)
    matrix = camera.matrix_world
    forward = -matrix.col[2].xyz
    up = matrix.col[1].xyz
    near(forward, (-1, 0, 0), 1e-6, "forward after a quarter turn left")
    near(up, (0, 0, 1), 1e-6, "up after a quarter turn left")
    near(matrix.translation, (10, 0, 0), 1e-6, "place at time 30")
    # Halfway between the position keys: on the straight line between them.
    scene.frame_set(15)
    near(camera.matrix_world.translation, (5, 0, 0), 1e-6, "place halfway")
    # No field-of-view keys: the lens shows the game's default 70 degrees,
    # and is not keyed.
    assert camera.data.animation_data is None
    near([math.degrees(2 * math.atan(camera.data.sensor_width / 2 / camera.data.lens))], [70], 1e-4, "lens")

    # Exported without changes: every frame gives 31 keys in two lists (no
    # field of view: the game keeps its own), ending at time 30.
    track, _ = export_track(camera, "turn-every.pxr", frames='ALL')
    assert [len(track[i]) for i in (1, 2, 3)] == [31, 31, 0], [len(track[i]) for i in (1, 2, 3)]
    assert (track[1][-1][0], track[2][15][1:]) == (30, (5, 0, 0)), (track[1][-1], track[2][15])
    same_rotation(track[1][30][1:], (0, 0, HALF, HALF), 1e-7, "rotation at the end")
    # Keyed: the file's bytes.
    _, path = export_track(camera, "turn-keyed.pxr")
    assert open(path, "rb").read() == open(quarter_turn_file(), "rb").read()

    # A track's field of view is keyed in degrees, and drives the lens by
    # an expression Blender runs without Python scripts allowed.
    dolly = import_file(DEMO)[0][1]
    assert dolly.name == "dolly_zoom", dolly.name
    driver = dolly.data.animation_data.drivers.find("lens").driver
    assert driver.is_simple_expression and driver.is_valid, driver.expression
    fov = read_pxr(DEMO)[1][3]
    scene.frame_set(int(fov[-1][0]))
    near([dolly.data["pelorix_fov"]], [fov[-1][1]], 0, "field of view at the last key")
    near([math.degrees(2 * math.atan(dolly.data.sensor_width / 2 / dolly.data.lens))], [fov[-1][1]], 1e-4,
         "the lens at the last key")

    # A lens keyed after import adds the field-of-view list.
    camera.data.lens = 18
    camera.data.keyframe_insert("lens", frame=10)
    track, _ = export_track(camera, "turn-lens.pxr")
    assert [k[0] for k in track[3]] == [10], track[3]
    near(track[3][0][1:], [math.degrees(2 * math.atan(camera.data.sensor_width / 36))], 1e-4, "keyed lens")


def test_channels_read_as_blender_shows_them(scene):
    # An imported camera is read from its channels; under a parent that does
    # nothing, from Blender's world matrix. Both must give one track, also
    # after the camera's own rotation is keyed on top of the track's.
    empty_scene()
    cameras, _ = import_file(DEMO)
    crane = cameras[2]
    crane.rotation_quaternion = Quaternion((1, 0, 0), math.radians(80)) @ Quaternion((0, 1, 0), math.radians(15))
    crane.keyframe_insert("rotation_quaternion", frame=120)
    read, _ = export_track(crane, "crane-read.pxr", frames='ALL')
    parent = bpy.data.objects.new("Parent", None)
    bpy.context.scene.collection.objects.link(parent)
    crane.parent = parent
    sampled, _ = export_track(crane, "crane-sampled.pxr", frames='ALL')
    assert [len(read[i]) for i in (1, 2, 3)] == [len(sampled[i]) for i in (1, 2, 3)] == [541, 541, 541]
    for a, b in zip(read[1], sampled[1]):
        assert a[0] == b[0], (a, b)
        same_rotation(a[1:], b[1:], 2e-6, f"rotation at {a[0]}")
    for a, b in zip(read[2], sampled[2]):
        near(a[1:], b[1:], 1e-5 * max(1, max(abs(v) for v in b[1:])), f"position at {a[0]}")
    assert read[3] == sampled[3]


# ---------------------------------------------------------------------------
# The round trip of every test track
# ---------------------------------------------------------------------------

MAX_FRAME = 1048574  # Blender's last frame


def track_files():
    """{label: path} of every .pxr file the tests feed the tools that `pxr
    validate` accepts (the files it refuses are no tracks to play): those
    pxr_corpus writes, the JSON among them and the assets' built, the
    fuzzers' seeds, and each move `pxr shot` makes."""
    corpus = os.path.join(FOLDER, "corpus")
    subprocess.run([CORPUS_WRITER, corpus, DEMO, *JSON_SOURCES], check=True)
    candidates = {}
    for name in sorted(os.listdir(corpus)):
        path = os.path.join(corpus, name)
        if name.endswith(".json"):
            built = path + ".pxr"
            if subprocess.run([PXR, "build", path, "-o", built], capture_output=True).returncode == 0:
                candidates[name] = built
        elif name.endswith(".pxr"):
            candidates[name] = path
    seeds = os.path.join(REPOSITORY, "fuzz", "corpus", "pxr_load")
    for name in sorted(os.listdir(seeds)):
        candidates["fuzz seed " + name] = os.path.join(seeds, name)
    candidates["signs.pxr"] = signs_file()
    for kind in ("orbit", "dolly", "crane", "pan", "dollyzoom"):
        path = os.path.join(FOLDER, f"shot-{kind}.pxr")
        subprocess.run([PXR, "shot", kind, "--pxr", "-o", path], check=True, capture_output=True)
        candidates["pxr shot " + kind] = path
    return {label: path for label, path in candidates.items()
            if subprocess.run([PXR, "validate", path], capture_output=True).returncode == 0}


def signs_file():
    """Numbers whose sign Blender's arithmetic could lose: a -0 in a
    quaternion and in a place, and a quaternion of the sign opposite to its
    predecessor's (one rotation, which the game's turn takes the short way)."""
    path = os.path.join(FOLDER, "signs.pxr")
    with open(path, "wb") as out:
        out.write(b"PXR1" + struct.pack("<i", 1) + track_bytes(
            "signs", [(0, -0.0, 0, 0, 1), (30, 0, 0, -HALF, -HALF)], [(0, -0.0, 0, -0.0), (30, 1, 2, 3)], []))
    return path


def why_not_the_same(tracks, reserved, rest):
    """What a round trip cannot keep of the file, each with the tracks it
    concerns: Blender has no place for these."""
    reasons = {}
    if any(reserved):
        reasons["reserved words other than 0 (export writes 0)"] = set()
    if rest:
        reasons[f"{len(rest)} bytes after the last track (export writes none)"] = set()
    if not tracks:
        reasons["no tracks: import refuses the file"] = set()
    for index, (_, *lists) in enumerate(tracks):
        if any(key[0] > MAX_FRAME for keys in lists for key in keys):
            reasons.setdefault(f"keys after frame {MAX_FRAME}, Blender's last (export leaves them out)",
                               set()).add(index)
    return reasons


def round_trip(path):
    """The file rebuilt from its tracks imported and each exported again at
    its keyed frames from the origin (as the export offers an imported
    camera): the magic, the track count, and the track records exported."""
    empty_scene()
    addon = sys.modules["pelorix_pxr"]
    try:
        cameras, warnings = addon.import_pxr(bpy.context, path)
    except addon.PxrError as error:
        return None, str(error)
    late = any(key[0] > MAX_FRAME for track in read_pxr(path, whole=True)[0] for keys in track[1:] for key in keys)
    assert late == any("after frame 1048574" in warning for warning in warnings), (path, warnings)
    records = []
    for index, camera in enumerate(cameras):
        out = os.path.join(FOLDER, f"again-{index}.pxr")
        addon.export_camera(bpy.context.scene, camera, out, only_keyed=True, start='ORIGIN')
        validate(out, warnings=True)
        data = open(out, "rb").read()
        assert struct.unpack_from("<i", data, 4)[0] == 1
        records.append(data[8:])
    return records, None


def test_round_trip_of_every_test_track(scene):
    files = track_files()
    # What the test must see at least: the demo's three tracks and the
    # corpus' files of every shape.
    assert len(files) >= 20 and "round-trip-0.pxr" in files, sorted(files)
    report = []
    for label, path in files.items():
        tracks, reserved, rest = read_pxr(path, whole=True)
        reasons = why_not_the_same(tracks, reserved, rest)
        records, refusal = round_trip(path)
        if records is None:
            assert "no tracks: import refuses the file" in reasons, f"{label}: {refusal}"
            report.append(f"{label}: {refusal}")
            continue
        original = open(path, "rb").read()
        again = b"PXR1" + struct.pack("<i", len(records)) + b"".join(records)
        if not reasons:
            assert again == original, f"{label}: the round trip gives other bytes: " + \
                first_difference(tracks, [parse_record(record) for record in records])
            report.append(f"{label}: {len(tracks)} tracks, the same bytes")
            continue
        assert again != original, f"{label}: the same bytes, although: {sorted(reasons)}"
        # Every track no reason concerns is the same, but for its reserved
        # word; the others keep every key up to Blender's last frame.
        concerned = set().union(*reasons.values())
        for index, (track, record) in enumerate(zip(tracks, records)):
            if index not in concerned:
                assert record == track_bytes(*track), f"{label}: track {index} differs"
                continue
            again_track = parse_record(record)
            assert again_track[0] == track[0], (label, index, again_track[0])
            for keys, keys2 in zip(track[1:], again_track[1:]):
                kept = [key for key in keys if key[0] <= MAX_FRAME]
                assert all(key in keys2 for key in kept), f"{label}: track {index} lost a key"
        report.append(f"{label}: not the same bytes: {'; '.join(sorted(reasons))}")
    print("\n".join("   " + line for line in report))


def first_difference(tracks, again):
    """Where two lists of tracks first differ, in words."""
    if len(tracks) != len(again):
        return f"{len(again)} tracks, not {len(tracks)}"
    for index, (track, other) in enumerate(zip(tracks, again)):
        if track[0] != other[0]:
            return f"track {index} is named {other[0]!r}, not {track[0]!r}"
        for kind, keys, keys2 in zip(("rotation", "position", "fov"), track[1:], other[1:]):
            if len(keys) != len(keys2):
                return f"track {index} has {len(keys2)} {kind} keys, not {len(keys)}"
            for key, key2 in zip(keys, keys2):
                if struct.pack("<%df" % len(key), *key) != struct.pack("<%df" % len(key2), *key2):
                    return f"track {index} {kind} key {key2!r}, not {key!r}"
    return "the same tracks (the file around them differs)"


def parse_record(record):
    """A track record's (name, rotation, position, fov)."""
    path = os.path.join(FOLDER, "record.pxr")
    with open(path, "wb") as out:
        out.write(b"PXR1" + struct.pack("<i", 1) + record)
    (track,) = read_pxr(path)
    return track


def test_import_refuses_a_damaged_file(scene):
    cut = os.path.join(FOLDER, "cut.pxr")
    with open(DEMO, "rb") as f, open(cut, "wb") as out:
        out.write(f.read()[:100])
    before = len(bpy.data.objects)
    try:
        bpy.ops.import_scene.pelorix_pxr(filepath=cut)
        raise AssertionError("imported a damaged file")
    except RuntimeError as error:
        assert "ends inside" in str(error), error
    assert len(bpy.data.objects) == before


def install_addon():
    # Blender's own installer copies the file into the user's add-ons, which
    # run_addon_test.sh points at a fresh folder.
    assert bpy.ops.preferences.addon_install(filepath=ADDON, overwrite=True) == {'FINISHED'}
    assert bpy.ops.preferences.addon_enable(module="pelorix_pxr") == {'FINISHED'}
    assert "pelorix_pxr" in bpy.context.preferences.addons


def main():
    install_addon()
    scene = make_scene()
    for test in (test_keyed_frames, test_every_frame, test_same_bytes_as_through_pxr_build,
                 test_first_frame_is_the_start_pose, test_names_and_refusals, test_rotation_reaches_the_last_key,
                 test_vertical_sensor_fit,
                 test_turn_through_half_a_turn, test_numbers_round_as_pxr_reads_them,
                 test_import_sets_the_scene_and_keeps_the_lists, test_channels_read_as_blender_shows_them,
                 test_round_trip_of_every_test_track,
                 test_import_refuses_a_damaged_file):
        print(f"-- {test.__name__}", flush=True)
        test(scene)
    print("all passed")


try:
    main()
except Exception:
    traceback.print_exc()
    sys.stdout.flush()
    os._exit(1)
sys.stdout.flush()
os._exit(0)
