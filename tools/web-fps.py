"""Frames per second of the page at 1280 x 720 in headless Chromium (software
WebGL, frame rate not capped to the display), with 20 and 100 hands and no
background, beside the Linux build's headless frames in the same run
(bench_render, Mesa's software renderer), and their ratio.

    python3 tools/web-fps.py build-web/web build/bench/bench_render [SECONDS] [--renderer NAME]

Each page case loads the page afresh with its seed and hand count in the
address, lets it warm up, then counts the frames it draws in SECONDS
(default 20). --renderer chooses what draws the page's WebGL: swiftshader
(the default, Chromium's own, as the page's tests use), llvmpipe (Mesa's,
through the system's EGL: the renderer of the native figure) or both, each
in its own column. A page drawn by any other renderer than the one asked
for, or one that does not start drawing, stops the run with what the page
and the browser said."""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "web"))
import devtools  # noqa: E402

WIDTH, HEIGHT = 1280, 720
WARM_UP_SECONDS = 3.0
FRAMES_DRAWN = "Module._KbFramesDrawn()"
HANDS = (20, 100)

# Each renderer's flags and a word its WebGL renderer string must hold.
RENDERERS = {
    "swiftshader": (devtools.SWIFTSHADER, "SwiftShader"),
    "llvmpipe": (devtools.SYSTEM_EGL, "llvmpipe"),
}

RENDERER_STRING = """(() => {
  const gl = document.createElement('canvas').getContext('webgl2');
  const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : String(gl);
})()"""


def page_fps(address, hands, seconds, renderer):
    flags, expected = RENDERERS[renderer]
    browser = devtools.Browser(WIDTH, HEIGHT, ["--disable-gpu-vsync", "--disable-frame-rate-limit"], flags)
    try:
        page = browser.new_page()
        page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                  mobile=False)
        page.navigate(f"{address}index.html?seed=1&hands={hands}")
        try:
            page.wait_for(f"typeof Module !== 'undefined' && Module.calledRun && {FRAMES_DRAWN} > 0", timeout=60)
        except TimeoutError:
            browser.log.flush()
            with open(browser.log.name, errors="replace") as log:
                said = log.read()[-3000:]
            raise RuntimeError(f"the page drew no frame on {renderer}; its console: {page.messages()}\n"
                               f"the browser's log ends:\n{said}") from None
        drawn_by = page.evaluate(RENDERER_STRING)
        if expected not in drawn_by:
            raise RuntimeError(f"asked for {renderer}, the page's WebGL is drawn by {drawn_by}")
        page.evaluate("document.getElementById('settings').hidden = true")
        browser.pump(WARM_UP_SECONDS)
        start_frames, start = page.evaluate(FRAMES_DRAWN), time.monotonic()
        browser.pump(seconds)
        frames, elapsed = page.evaluate(FRAMES_DRAWN) - start_frames, time.monotonic() - start
        return frames / elapsed, drawn_by
    finally:
        browser.close()


def native_fps(bench_render):
    output = subprocess.run([bench_render, "--benchmark_filter=RenderFrames/hands:(20|100)/background:0",
                             "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    return {int(run["name"].split("hands:")[1].split("/")[0]): run["fps"]
            for run in json.loads(output)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", help="the built page (build-web/web)")
    parser.add_argument("bench_render", help="the native benchmark (build/bench/bench_render)")
    parser.add_argument("seconds", nargs="?", type=float, default=20.0, help="seconds counted per case")
    parser.add_argument("--renderer", choices=[*RENDERERS, "both"], default="swiftshader",
                        help="what draws the page's WebGL (default: swiftshader)")
    arguments = parser.parse_args()
    renderers = list(RENDERERS) if arguments.renderer == "both" else [arguments.renderer]
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(devtools.__file__), "serve.py"),
                               arguments.folder], stdout=subprocess.PIPE, text=True)
    page, drawn_by = {}, {}
    try:
        address = server.stdout.readline().strip()
        # The renderers alternate case by case, so that a machine whose load
        # changes during the run weighs on both alike.
        for hands in HANDS:
            for renderer in renderers:
                page[renderer, hands], drawn_by[renderer] = page_fps(address, hands, arguments.seconds, renderer)
    finally:
        server.terminate()
        server.wait()
    native = native_fps(arguments.bench_render)
    for renderer in renderers:
        print(f"{renderer}: {drawn_by[renderer]}")
    header = f"{'hands':>5}  {'native fps':>10}"
    for renderer in renderers:
        header += f"  {renderer + ' fps':>16}  {'page / native':>13}"
    print(header)
    for hands in HANDS:
        row = f"{hands:>5}  {native[hands]:>10.1f}"
        for renderer in renderers:
            row += f"  {page[renderer, hands]:>16.1f}  {page[renderer, hands] / native[hands]:>13.2f}"
        print(row)


if __name__ == "__main__":
    main()
