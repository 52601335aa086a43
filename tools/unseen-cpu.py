#!/usr/bin/env python3
"""The processor share the host takes in a screensaver daemon's window (its
default pause) while the window is seen and while nobody can see it, side by
side in one run, on a private X server:

    tools/unseen-cpu.py BUILD SECONDS [HANDS ...]      (default hands: 20 100)

BUILD is a build folder with programs/linux/knucklebrawl and, for the display
switched off, tests/libtest_display_power_switch.so. For each crowd the host
is started in a window made here, given time to set up, put in each state in
turn and measured for SECONDS in each: its own user and system time over the
wall time, as a share of one core, and the frames it drew meanwhile.

States: visible; covered whole by another window; unmapped; the display off.
Xvfb has no power-saving extension, so for the last the host is given the
tests' stand-in for it (preloaded), which reports the display off while a
file exists; on a server with the extension, `xset dpms force off` reaches
the same path. The table says which server each figure came from."""

import ctypes
import os
import subprocess
import sys
import tempfile
import time

SETUP_SECONDS = 4.0
SETTLE_SECONDS = 1.0
WIDTH, HEIGHT = 1024, 768

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
for name in ("XMapWindow", "XMapRaised", "XUnmapWindow", "XDestroyWindow"):
    getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        sys.exit("unseen-cpu: Xvfb did not start")
    return server, ":" + number


def process_seconds(pid):
    """User and system time of the process so far."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(host, seconds):
    """Share of a core over the next `seconds`."""
    start_cpu, start = process_seconds(host.pid), time.monotonic()
    time.sleep(seconds)
    return (process_seconds(host.pid) - start_cpu) / (time.monotonic() - start) * 100


def run_crowd(build, display, hands, seconds, folder):
    """The shares of one crowd in each state, and its --stats line."""
    connection = x11.XOpenDisplay(display.encode())
    root = x11.XDefaultRootWindow(connection)
    window = x11.XCreateSimpleWindow(connection, root, 0, 0, WIDTH, HEIGHT, 0, 0, 0)
    x11.XMapWindow(connection, window)
    x11.XSync(connection, 0)
    off_file = os.path.join(folder, "display-off")
    environment = dict(os.environ, DISPLAY=display, XSCREENSAVER_WINDOW=str(window),
                       XDG_CONFIG_HOME=os.path.join(folder, "config"),
                       LD_PRELOAD=os.path.join(build, "tests/libtest_display_power_switch.so"),
                       KB_TEST_DISPLAY_OFF=off_file)
    environment.pop("WAYLAND_DISPLAY", None)
    host = subprocess.Popen([os.path.join(build, "programs/linux/knucklebrawl"), "-root", "-hands", str(hands),
                             "--stats"], env=environment, stderr=subprocess.PIPE, text=True)
    time.sleep(SETUP_SECONDS)

    def settle_and_measure():
        x11.XSync(connection, 0)
        time.sleep(SETTLE_SECONDS)
        return measure(host, seconds)

    shares = {"visible": settle_and_measure()}
    cover = x11.XCreateSimpleWindow(connection, root, 0, 0, WIDTH, HEIGHT, 0, 0, 0)
    x11.XMapRaised(connection, cover)
    shares["covered"] = settle_and_measure()
    x11.XDestroyWindow(connection, cover)
    x11.XUnmapWindow(connection, window)
    shares["unmapped"] = settle_and_measure()
    x11.XMapWindow(connection, window)
    open(off_file, "w").close()
    shares["display off"] = settle_and_measure()
    os.remove(off_file)
    host.terminate()
    _, errors = host.communicate(timeout=10)
    x11.XDestroyWindow(connection, window)
    x11.XCloseDisplay(connection)
    stats = next((line for line in errors.splitlines() if line.startswith("stats: ")), "no stats")
    return shares, stats


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, seconds = sys.argv[1], float(sys.argv[2])
    crowds = [int(hands) for hands in sys.argv[3:]] or [20, 100]
    server, display = start_xvfb()
    states = ["visible", "covered", "unmapped", "display off"]
    try:
        with tempfile.TemporaryDirectory() as folder:
            print(f"Share of one core, {seconds:g} s a state, in the daemon's window ({WIDTH} x {HEIGHT}, "
                  f"its default pause) on Xvfb; the display off through the preloaded stand-in for the "
                  f"power-saving extension, which Xvfb lacks.\n")
            print("| hands | " + " | ".join(states) + " |")
            print("|---:|" + "---:|" * len(states))
            lines = []
            for hands in crowds:
                shares, stats = run_crowd(build, display, hands, seconds, folder)
                print(f"| {hands} | " + " | ".join(f"{shares[state]:.1f} %" for state in states) + " |")
                lines.append(f"{hands} hands: {stats}")
            print()
            print("\n".join(lines))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
