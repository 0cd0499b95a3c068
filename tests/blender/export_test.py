"""The .pxr export add-on, run in Blender without a window:

    blender -b --factory-startup --python export_test.py -- PXR ADDON FOLDER

Builds a scene with a camera keyed at three frames, exports it through the
add-on (every frame, and only the keyed frames), checks each file with
`pxr validate`, and compares the poses read back from the file with poses
worked out by hand. Exits 1 on the first failure, 0 when all pass.
"""
import importlib.util
import math
import os
import struct
import subprocess
import sys
import traceback

import bpy

PXR, ADDON, FOLDER = sys.argv[sys.argv.index("--") + 1:][:3]

# ---------------------------------------------------------------------------
# Reading a .pxr file
# ---------------------------------------------------------------------------


def read_pxr(path):
    """[(name, rotation, position, fov)] with keys as tuples, time first."""
    data = open(path, "rb").read()
    assert data[:4] == b"PXR1", data[:4]
    at = 4

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    tracks = []
    for _ in range(take("i")[0]):
        take("I")
        name = b""
        while len(name) < 30:
            byte = data[at:at + 1]
            at += 1
            if byte == b"\0":
                break
            name += byte
        lists = [[take(fmt) for _ in range(take("i")[0])] for fmt in ("5f", "4f", "2f")]
        tracks.append((name.decode("latin-1"), *lists))
    return tracks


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
    bpy.ops.wm.read_factory_settings(use_empty=True)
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


def same_rotation(q, expected, what):
    # q and -q are one rotation.
    sign = 1 if sum(a * b for a, b in zip(q, expected)) >= 0 else -1
    near([sign * c for c in q], expected, 2e-6, what)


def export(path, **options):
    result = bpy.ops.export_scene.pelorix_pxr(filepath=path, pxr_executable=PXR, **options)
    assert result == {'FINISHED'}, result
    done = subprocess.run([PXR, "validate", path], capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", done.stderr
    tracks = read_pxr(path)
    assert len(tracks) == 1 and tracks[0][0] == "ShotCam", [t[0] for t in tracks]
    return tracks[0]


def check_key(track, index, expected, what):
    seconds, quat, position, fov = expected
    rotation_key, position_key, fov_key = track[1][index], track[2][index], track[3][index]
    for key in (rotation_key, position_key, fov_key):
        near([key[0]], [seconds * 30], 1e-4, what + " time")
    same_rotation(rotation_key[1:], quat, what + " rotation")
    near(position_key[1:], position, 1e-5, what + " position")
    near(fov_key[1:], [fov], 1e-4, what + " field of view")


def test_keyed_frames(scene):
    track = export(os.path.join(FOLDER, "keyed.pxr"), frames='KEYED')
    assert [len(track[i]) for i in (1, 2, 3)] == [3, 3, 3], track
    for index, (frame, (_, expected)) in enumerate(sorted(KEYS.items())):
        check_key(track, index, expected, f"keyed frame {frame}")


def test_every_frame(scene):
    track = export(os.path.join(FOLDER, "every.pxr"), frames='ALL')
    assert [len(track[i]) for i in (1, 2, 3)] == [25, 25, 25], [len(track[i]) for i in (1, 2, 3)]
    for frame, (_, expected) in KEYS.items():
        check_key(track, frame - 1, expected, f"frame {frame}")
    # Frame 7 is a quarter second in: 7.5 in 1/30 s.
    near([track[1][6][0]], [7.5], 1e-5, "frame 7 time")
    # Consecutive quaternions on one side, so every slerp takes the short way.
    for a, b in zip(track[1], track[1][1:]):
        assert sum(x * y for x, y in zip(a[1:], b[1:])) > 0, (a, b)


def test_vertical_sensor_fit(scene):
    # 24 mm lens on a 24 mm sensor height: 2 atan(0.5) vertically, and across
    # a 16:9 picture 2 atan(0.5 * 16 / 9) = 2 atan(8 / 9) = 83.26708 degrees.
    data = scene.camera.data
    data.animation_data_clear()
    data.sensor_fit, data.sensor_height, data.lens = 'VERTICAL', 24.0, 24.0
    track = export(os.path.join(FOLDER, "vertical.pxr"), frames='KEYED')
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
    track = export(os.path.join(FOLDER, "turn.pxr"), frames='ALL')
    for a, b in zip(track[1], track[1][1:]):
        assert sum(x * y for x, y in zip(a[1:], b[1:])) > 0, (a, b)
    same_rotation(track[1][12][1:], (0, 0, 1, 0), "frame 13 rotation")


def test_refusals(scene):
    camera = scene.camera
    scene.camera = None
    try:
        bpy.ops.export_scene.pelorix_pxr(filepath=os.path.join(FOLDER, "none.pxr"), pxr_executable=PXR)
        raise AssertionError("exported without a camera")
    except RuntimeError as error:
        assert "the scene has no active camera" in str(error), error
    finally:
        scene.camera = camera
    assert not os.path.exists(os.path.join(FOLDER, "none.pxr"))
    # A name the game cannot hold: pxr build's one line comes back.
    camera.name = "A camera name that is far too long"
    try:
        bpy.ops.export_scene.pelorix_pxr(filepath=os.path.join(FOLDER, "long.pxr"), pxr_executable=PXR)
        raise AssertionError("exported a name of 34 characters")
    except RuntimeError as error:
        assert "longer than 30" in str(error), error
    finally:
        camera.name = "ShotCam"


def main():
    module_spec = importlib.util.spec_from_file_location("pelorix_pxr_export", ADDON)
    addon = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(addon)
    addon.register()
    scene = make_scene()
    for test in (test_keyed_frames, test_every_frame, test_refusals, test_vertical_sensor_fit,
                 test_turn_through_half_a_turn):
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
