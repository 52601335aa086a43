"""Frames per second of the page at 1280 x 720 in headless Chromium (software
WebGL, frame rate not capped to the display), with 20 and 100 hands and no
background, beside the Linux build's headless frames in the same run
(bench_render, Mesa's software renderer), and their ratio.

    python3 tools/web-fps.py build-web/web build/bench/bench_render [SECONDS]

Each page case loads the page afresh with its seed and hand count in the
address, lets it warm up, then counts the frames it draws in SECONDS
(default 20)."""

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


def page_fps(address, hands, seconds):
    browser = devtools.Browser(WIDTH, HEIGHT, ["--disable-gpu-vsync", "--disable-frame-rate-limit"])
    try:
        page = browser.new_page()
        page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                  mobile=False)
        page.navigate(f"{address}index.html?seed=1&hands={hands}")
        page.wait_for(f"typeof Module !== 'undefined' && Module.calledRun && {FRAMES_DRAWN} > 0", timeout=60)
        page.evaluate("document.getElementById('settings').hidden = true")
        browser.pump(WARM_UP_SECONDS)
        start_frames, start = page.evaluate(FRAMES_DRAWN), time.monotonic()
        browser.pump(seconds)
        frames, elapsed = page.evaluate(FRAMES_DRAWN) - start_frames, time.monotonic() - start
        return frames / elapsed
    finally:
        browser.close()


def native_fps(bench_render):
    output = subprocess.run([bench_render, "--benchmark_filter=RenderFrames/hands:(20|100)/background:0",
                             "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    return {int(run["name"].split("hands:")[1].split("/")[0]): run["fps"]
            for run in json.loads(output)["benchmarks"]}


def main():
    folder, bench_render = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(devtools.__file__), "serve.py"),
                               folder], stdout=subprocess.PIPE, text=True)
    try:
        address = server.stdout.readline().strip()
        page = {hands: page_fps(address, hands, seconds) for hands in (20, 100)}
    finally:
        server.terminate()
        server.wait()
    native = native_fps(bench_render)
    print(f"{'hands':>5}  {'page fps':>9}  {'native fps':>10}  {'page / native':>13}")
    for hands in (20, 100):
        print(f"{hands:>5}  {page[hands]:>9.1f}  {native[hands]:>10.1f}  {page[hands] / native[hands]:>13.2f}")


if __name__ == "__main__":
    main()
