"""pxr.exe under Wine against the Linux pxr, on every file pxr's tests use.

    pxr_exe_wine_test.py --pxr PXR --pxr-exe PXR.EXE --corpus PXR_CORPUS
                         --demo DEMO.pxr --json A.json ... --work FOLDER

Both tools run the same commands in two copies of one folder of files: info,
dump and validate on every .pxr file, build (to a file and to standard output)
on every .json file and every camera path file (.pxrpath), a few mistakes of use, and -o onto a read-only file, a
directory and a link. Their standard output, standard error and exit status
must be equal byte for byte, and so must the two folders afterwards. Then
pxr.exe alone: /? for help, paths from the drive's root written with "/",
JSON in UTF-16 (and UTF-8 with a mark) built as its UTF-8 text is, a path
with non-ASCII characters, and the NUL device.

Wine runs in a fresh prefix under FOLDER (made anew on every run), without a
display, and is started once: two batch files, each run by one cmd.exe side
by side, run all the commands. Exits 77 (skipped) when Wine is not installed.
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pxr", required=True)
    parser.add_argument("--pxr-exe", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--json", nargs="*", default=[])
    parser.add_argument("--work", required=True)
    return parser.parse_args()


# ---------------------------------------------------------------------------
# The commands, and the folder they run in
# ---------------------------------------------------------------------------

def commands_for(names):
    """[argument list] for the files of the folder."""
    # Each start of a program under Wine takes a good part of a second, so
    # info and build to standard output run on a few files, not on all.
    commands = [["--version"], ["frobnicate", "x.pxr"], ["build", "x.json"], ["info", "missing.pxr"],
                ["validate", "."], ["info", "round-trip-0.pxr"], ["info", "not-finite.pxr"],
                ["build", "cut.json", "-o", "-"], ["build", "short.json", "-o", "-"],
                # The shots' own sums (sines, the dolly zoom's depths) and their shaping.
                ["shot", "orbit", "--radius", "200", "--height", "-30", "-o", "orbit.json"],
                ["shot", "orbit", "--degrees", "720", "--direction", "left", "--pxr", "-o", "orbit.pxr"],
                ["shot", "dollyzoom", "--back", "1000", "--fov", "75", "--pxr", "-o", "dollyzoom.pxr"],
                ["shot", "crane", "--pxr", "-o", "crane.pxr"],
                # A path, not an option, though it starts as a Windows option does.
                ["info", "/Games/x.pxr"], ["build", "/Games/x.json", "-o", "x.pxr"]]
    for name in names:
        if name.endswith(".pxr"):
            commands += [["dump", name], ["validate", name]]
        elif name.endswith(".json"):
            commands += [["build", name, "-o", name[:-len(".json")] + ".built.pxr"]]
        elif name.endswith(".pxrpath"):
            commands += [["build", name, "-o", name[:-len(".pxrpath")] + ".built.pxr"]]
    return commands


# -o where a file must not be replaced, and through a link: run in order.
TARGET_COMMANDS = [["build", "cut.json", "-o", "read-only.pxr"], ["build", "cut.json", "-o", "folder.pxr"],
                   ["build", "cut.json", "-o", "link.pxr"], ["build", "cut.json", "-o", "replaced.pxr"]]


def lay_out(folder, corpus):
    """A copy of the corpus plus the targets for -o."""
    shutil.copytree(corpus, folder)
    for name in ("read-only.pxr", "target.pxr", "replaced.pxr"):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(b"old")
    os.chmod(os.path.join(folder, "read-only.pxr"), 0o444)
    os.mkdir(os.path.join(folder, "folder.pxr"))
    os.symlink("target.pxr", os.path.join(folder, "link.pxr"))


def tree(folder):
    """{relative name: ("link", target) | ("dir",) | ("file", bytes, read-only)}."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            key = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[key] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[key] = ("dir",)
            else:
                with open(path, "rb") as f:
                    found[key] = ("file", f.read(), not os.stat(path).st_mode & stat.S_IWUSR)
    return found


# ---------------------------------------------------------------------------
# Running both tools
# ---------------------------------------------------------------------------

def run_linux(pxr, folder, commands):
    results = []
    for arguments in commands:
        done = subprocess.run([pxr] + arguments, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
        results.append((done.returncode, done.stdout, done.stderr))
    return results


def wine_environment(prefix):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return environment


def batch_argument(argument):
    assert all(c.isascii() and c not in '"%^&|<>' for c in argument), argument
    return '"' + argument + '"'


SHARDS = 2  # batch files run side by side, one a core


def run_windows(exe, folder, commands, environment, independent):
    """The commands in batch files, each run by one cmd.exe; the outputs land
    in FOLDER/../results. Commands before `independent` touch the folder and
    run in order in the first batch; the rest are shared out."""
    results_folder = os.path.join(folder, "..", "results")
    os.makedirs(results_folder)
    shards = [["@echo off"] for _ in range(SHARDS)]
    for i, arguments in enumerate(commands):
        lines = shards[0 if i < independent else i % SHARDS]
        line = "..\\pxr.exe " + " ".join(batch_argument(a) for a in arguments)
        lines.append(f"{line} >..\\results\\{i}.out 2>..\\results\\{i}.err")
        lines.append(f">..\\results\\{i}.code echo %ERRORLEVEL%")
    for n, lines in enumerate(shards):
        with open(os.path.join(folder, "..", f"run{n}.bat"), "w", newline="\r\n") as out:
            out.write("\n".join(lines) + "\n")
    shutil.copy(exe, os.path.join(folder, "..", "pxr.exe"))
    # The prefix is made by the first start; the batches then share its server.
    started = time.monotonic()
    wine(["cmd", "/c", "ver"], folder, environment)
    # Kept running until the end (wineserver -k): a server started afresh for
    # each later command would cost seconds each time.
    # (Its output goes nowhere: the server lives on and would hold a pipe open.)
    subprocess.run(["wineserver", "-p"], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL, timeout=60)
    print(f"new Wine prefix: {time.monotonic() - started:.1f} s", flush=True)
    started = time.monotonic()
    logs = [open(os.path.join(results_folder, f"run{n}.log"), "wb") for n in range(SHARDS)]
    running = [subprocess.Popen(["wine", "cmd", "/c", f"..\\run{n}.bat"], cwd=folder, env=environment,
                                stdout=logs[n], stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
               for n in range(SHARDS)]
    for n, process in enumerate(running):
        process.wait(timeout=240)
        logs[n].close()
        if process.returncode != 0:
            with open(logs[n].name, "rb") as log:
                fail(f"wine cmd /c run{n}.bat exited with {process.returncode}: {log.read()!r}")
    print(f"{len(commands)} commands under Wine: {time.monotonic() - started:.1f} s", flush=True)
    results = []
    for i in range(len(commands)):
        def read(suffix):
            path = os.path.join(results_folder, f"{i}.{suffix}")
            if not os.path.exists(path):
                return None
            with open(path, "rb") as f:
                return f.read()
        code = read("code")
        results.append((int(code) if code and code.strip().isdigit() else None, read("out"), read("err")))
    return results


def wine(arguments, cwd, environment):
    """Runs a program under Wine. Its output goes through files, never pipes:
    Wine's own processes, which live on with the server, would hold a pipe
    open long after the program is done."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(["wine"] + arguments, cwd=cwd, env=environment, stdout=out, stderr=err,
                              stdin=subprocess.DEVNULL, timeout=120)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())


def wine_pxr(exe, arguments, cwd, environment):
    return wine([exe] + arguments, cwd, environment)


# ---------------------------------------------------------------------------
# Comparisons
# ---------------------------------------------------------------------------

def compare_runs(commands, linux, windows):
    for arguments, (code, out, err), (wcode, wout, werr) in zip(commands, linux, windows):
        what = "pxr " + " ".join(arguments)
        if wcode != code:
            fail(f"{what}: exit status {wcode} under Wine, {code} on Linux; stderr {werr!r}")
        if wout != out:
            fail(f"{what}: standard output differs ({len(wout or b'')} bytes under Wine, {len(out)} on Linux)")
        if werr != err:
            fail(f"{what}: standard error differs: {werr!r} under Wine, {err!r} on Linux")


def compare_trees(linux_folder, windows_folder):
    linux, windows = tree(linux_folder), tree(windows_folder)
    for name in sorted(set(linux) | set(windows)):
        ours, theirs = windows.get(name), linux.get(name)
        if ours == theirs:
            continue
        if ours and theirs and ours[0] == theirs[0] == "file" and ours[2] == theirs[2]:
            at = next((i for i, (a, b) in enumerate(zip(ours[1], theirs[1])) if a != b), None)
            fail(f"{name}: the files differ ({len(ours[1])} bytes under Wine, {len(theirs[1])} on Linux; "
                 f"first difference at byte {at})")
            continue
        describe = lambda entry: "missing" if entry is None else entry[0] + (
            f" of {len(entry[1])} bytes{', read-only' if entry[2] else ''}" if entry[0] == "file" else "")
        fail(f"{name}: {describe(ours)} under Wine, {describe(theirs)} on Linux")


def windows_commands(windows):
    """What pxr.exe alone is asked, as a Windows user asks it: /? for help, and
    paths from the drive's root written with "/" (the folder WINDOWS, where
    pxr.exe lies, is on Wine's drive Z:, which holds Linux's root)."""
    files = windows + "/files"
    return [["/?"], ["--help"], ["build", "/?"], ["build", "--help"],
            ["info", files + "/round-trip-0.pxr"],
            ["build", files + "/cut.json", "-o", windows + "/absolute.pxr"]]


def check_windows_commands(commands, results, windows, linux_folder):
    outcome = {tuple(arguments): result for arguments, result in zip(commands, results)}
    for asked, meant, usage in ((("/?",), ("--help",), b"Usage: pxr [OPTIONS] SUBCOMMAND"),
                                (("build", "/?"), ("build", "--help"), b"Usage: pxr build [OPTIONS] JSON")):
        code, out, err = outcome[asked]
        if (code, err) != (0, b"") or usage not in (out or b"") or out != outcome[meant][1]:
            fail(f"pxr.exe {' '.join(asked)}: exit {code}, {err!r}, {out[:200]!r}: the help of pxr {' '.join(meant)} "
                 "expected")
    info = ("info", windows + "/files/round-trip-0.pxr")
    code, out, err = outcome[info]
    if code != 0 or not (out or b"").startswith(info[1].encode() + b": 3 tracks\n"):
        fail(f"pxr.exe {' '.join(info)}: exit {code}, {err!r}, {out[:200]!r}")
    build = next(arguments for arguments in commands if arguments[0] == "build" and "-o" in arguments)
    code, out, err = outcome[tuple(build)]
    with open(os.path.join(linux_folder, "cut.built.pxr"), "rb") as f:
        expected = f.read()
    built = os.path.join(windows, "absolute.pxr")
    if code != 0 or not os.path.exists(built) or open(built, "rb").read() != expected:
        fail(f"pxr.exe {' '.join(build)}: exit {code}, {err!r}: the file cut.json describes expected")


def check_encodings(windows_folder, names):
    """encoded-N.json: one description in UTF-8 (encoded-0.json) and in the
    encodings Windows editors save, each built by pxr.exe into the same file."""
    with open(os.path.join(windows_folder, "encoded-0.built.pxr"), "rb") as f:
        expected = f.read()
    for name in names:
        if name.startswith("encoded-") and name.endswith(".json"):
            built = os.path.join(windows_folder, name[:-len(".json")] + ".built.pxr")
            if not os.path.exists(built) or open(built, "rb").read() != expected:
                fail(f"pxr.exe build {name}: not the file encoded-0.json (UTF-8) gives")


def check_non_ascii_path(pxr, exe, work, environment):
    """A folder and a file named outside ASCII: written, read and named alike."""
    name = os.path.join("Ünïcødé ß", "тест ✓ é.pxr")
    for side in ("linux-u", "windows-u"):
        os.makedirs(os.path.join(work, side, "Ünïcødé ß"))
        shutil.copy(os.path.join(work, "linux", "cut.json"), os.path.join(work, side))
    linux_build = subprocess.run([pxr, "build", "cut.json", "-o", name], cwd=os.path.join(work, "linux-u"),
                                 capture_output=True)
    windows_build = wine_pxr(exe, ["build", "cut.json", "-o", name], os.path.join(work, "windows-u"), environment)
    if windows_build.returncode != 0 or linux_build.returncode != 0:
        fail(f"build -o {name}: exit {windows_build.returncode} under Wine: {windows_build.stderr!r}")
        return
    with open(os.path.join(work, "linux-u", name), "rb") as a, open(os.path.join(work, "windows-u", name), "rb") as b:
        if a.read() != b.read():
            fail(f"build -o {name}: the files differ")
    linux_validate = subprocess.run([pxr, "validate", name], cwd=os.path.join(work, "linux-u"), capture_output=True)
    windows_validate = wine_pxr(exe, ["validate", name], os.path.join(work, "windows-u"), environment)
    if (windows_validate.returncode, windows_validate.stdout) != (0, linux_validate.stdout):
        fail(f"validate {name}: {windows_validate.stdout!r} under Wine, {linux_validate.stdout!r} on Linux")
    if sorted(os.listdir(os.path.join(work, "windows-u", "Ünïcødé ß"))) != ["тест ✓ é.pxr"]:
        fail(f"build -o {name} left {os.listdir(os.path.join(work, 'windows-u', 'Ünïcødé ß'))}")


def check_device_and_plot(exe, work, environment):
    folder = os.path.join(work, "windows-u")
    to_nul = wine_pxr(exe, ["build", "cut.json", "-o", "NUL"], folder, environment)
    if to_nul.returncode != 0 or to_nul.stderr:
        fail(f"build -o NUL: exit {to_nul.returncode}: {to_nul.stderr!r}")
    if any(name.upper().startswith("NUL") for name in os.listdir(folder)):
        fail(f"build -o NUL made a file: {os.listdir(folder)}")
    plot = wine_pxr(exe, ["plot", "x.pxr", "-o", "x.png"], folder, environment)
    if plot.returncode != 1 or plot.stderr.count(b"\n") != 1 or b"Blender" not in plot.stderr:
        fail(f"plot: exit {plot.returncode}, {plot.stderr!r}: one line pointing to the Blender add-on expected")


def main():
    args = parse_arguments()
    if shutil.which("wine") is None:
        print("wine is not installed (scripts/setup installs it): skipped")
        return 77
    work = os.path.abspath(args.work)
    if os.path.exists(work):
        subprocess.run(["chmod", "-R", "u+w", work])
        shutil.rmtree(work)
    corpus = os.path.join(work, "corpus")
    subprocess.run([args.corpus, corpus, args.demo] + args.json, check=True)
    names = sorted(os.listdir(corpus))
    commands = TARGET_COMMANDS + commands_for(names)
    windows_only = windows_commands(os.path.join(work, "windows"))

    linux_folder, windows_folder = os.path.join(work, "linux"), os.path.join(work, "windows", "files")
    lay_out(linux_folder, corpus)
    lay_out(windows_folder, corpus)
    environment = wine_environment(os.path.join(work, "prefix"))
    try:
        linux = run_linux(args.pxr, linux_folder, commands)
        windows = run_windows(args.pxr_exe, windows_folder, commands + windows_only, environment,
                              len(TARGET_COMMANDS))
        compare_runs(commands, linux, windows[:len(commands)])
        compare_trees(linux_folder, windows_folder)
        check_windows_commands(windows_only, windows[len(commands):], os.path.join(work, "windows"), linux_folder)
        check_encodings(windows_folder, names)
        exe = os.path.join(work, "windows", "pxr.exe")
        check_non_ascii_path(args.pxr, exe, work, environment)
        check_device_and_plot(exe, work, environment)
    finally:
        subprocess.run(["wineserver", "-k"], env=environment, capture_output=True)
    print(f"{len(commands)} commands on {len(names)} files compared; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
