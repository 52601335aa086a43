"""The page's tests, in headless Chromium with software WebGL:

    python3 test_page.py PAGE_FOLDER LINUX_HOST

PAGE_FOLDER holds the built page (index.html, knucklebrawl.js, ...);
LINUX_HOST is a Linux build's knucklebrawl, whose --simulate and --render
the page must match. Each test runs in a browser context of its own, so
that none sees another's stored settings or offline copy."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

PAGE_FOLDER = LINUX_HOST = None
WIDTH, HEIGHT = 1280, 720
# The colour the host clears each frame to, as 8-bit channels: the kit's
# backdrop, 0.24, 0.26, 0.31.
CLEAR_COLOUR = (61, 66, 79)

# Makes the page's clock advance by exactly a sixtieth of a second per frame
# the browser shows, and holds the frames once the address's stop-at count
# is reached: the page then draws the frames --render --fps 60 draws.
FIXED_CLOCK = """
(() => {
  let now = 1000, frames = 0;
  const limit = Number(new URLSearchParams(location.search).get('stop-at') || Infinity);
  performance.now = () => now;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(function step() {
    if (frames >= limit) { request(step); return; }
    frames++;
    now += 1000 / 60;
    callback(now);
  });
})();
"""

# Counts the WebGL draws of each frame the page draws.
DRAW_COUNTER = """
(() => {
  let draws = 0;
  window.drawsPerFrame = [];
  for (const name of ['drawElements', 'drawArrays']) {
    const draw = WebGLRenderingContext.prototype[name];
    WebGLRenderingContext.prototype[name] = function(...args) { draws++; return draw.apply(this, args); };
  }
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(time => {
    callback(time);
    window.drawsPerFrame.push(draws);
    draws = 0;
  });
})();
"""

FRAMES_DRAWN = "typeof Module !== 'undefined' && Module.calledRun && Module._KbFramesDrawn()"


def start_server(folder):
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "serve.py"), folder],
                              stdout=subprocess.PIPE, text=True)
    address = server.stdout.readline().strip()
    server.stdout.close()
    return server, address


def differing_pixels(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def hand_pixels(pixels):
    """Pixels far from the clear colour, and those of them that are coloured
    (not grey): what lit, coloured hands leave on the cleared frame."""
    drawn = coloured = 0
    for i in range(0, len(pixels), 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if max(abs(r - CLEAR_COLOUR[0]), abs(g - CLEAR_COLOUR[1]), abs(b - CLEAR_COLOUR[2])) > 40:
            drawn += 1
            if max(r, g, b) - min(r, g, b) > 40:
                coloured += 1
    return drawn, coloured


def read_png(path):
    with open(path, "rb") as file:
        return devtools.decode_png(file.read())


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.address = start_server(PAGE_FOLDER)
        cls.browser = devtools.Browser(WIDTH, HEIGHT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.terminate()
        cls.server.wait()

    def open(self, query="", scripts=()):
        """A tab in a fresh browser context showing the page at WIDTH × HEIGHT."""
        context = self.browser.call("Target.createBrowserContext")["browserContextId"]
        self.addCleanup(lambda: self.browser.call("Target.disposeBrowserContext", browserContextId=context))
        page = self.browser.new_page(context=context)
        page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                  mobile=False)
        for script in scripts:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=script)
        page.navigate(self.address + "index.html" + query)
        return page

    def load_again(self, page, action):
        """Runs the script action, which loads a new document, and waits until it draws."""
        page.evaluate("window.previousDocument = true")
        page.evaluate(action)
        page.wait_for(f"!window.previousDocument && document.readyState === 'complete' && {FRAMES_DRAWN} >= 30")

    def hide_form(self, page):
        page.evaluate("document.getElementById('settings').style.visibility = 'hidden'")

    def test_page_loads_without_errors(self):
        page = self.open("?seed=3")
        page.wait_for(f"{FRAMES_DRAWN} >= 60")
        self.browser.pump(1.0)
        self.assertEqual(page.errors(), [])
        self.assertTrue(page.evaluate("document.getElementById('error').hidden"))
        self.assertGreater(page.evaluate("Module._KbFramesDrawn()"), 60)

    def test_hands_are_drawn_and_move(self):
        page = self.open("?seed=11")
        page.wait_for(f"{FRAMES_DRAWN} >= 90")
        self.hide_form(page)
        width, height, first = page.screenshot()
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        time.sleep(1.0)
        _, _, second = page.screenshot()
        self.assertGreater(differing_pixels(first, second), 500)
        drawn, coloured = hand_pixels(second)
        self.assertGreater(drawn, 2000)
        self.assertGreater(coloured, 1000)

    def test_frames_match_the_linux_render(self):
        # The emulation's shaders and the shims against Mesa's fixed-function
        # pipeline: lighting, colour material, texture-coordinate generation,
        # 35-byte vertices, quads and the view. Frame 110 of seed 7, drawn
        # plainly by both (the page does not anti-alias).
        cases = [("", []), ("&background=1&skin-tones=1", ["--background", "--skin-tones"]),
                 ("&show-fps", ["--show-fps"])]
        for query, options in cases:
            with self.subTest(options=options), tempfile.TemporaryDirectory() as folder:
                subprocess.run([LINUX_HOST, "--render", folder, "--frames", "110", "--fps", "60", "--seed", "7",
                                "--size", f"{WIDTH}x{HEIGHT}", "--no-antialias", *options], check=True, capture_output=True,
                               env={**os.environ, "XDG_CONFIG_HOME": folder})
                _, _, native = read_png(os.path.join(folder, "frame-0109.png"))
                page = self.open(f"?seed=7{query}&stop-at=110", [FIXED_CLOCK])
                page.wait_for(f"{FRAMES_DRAWN} >= 110")
                self.hide_form(page)
                self.browser.pump(0.3)
                _, _, web = page.screenshot()
                close = sum(1 for i in range(len(web))
                            if i % 3 == 0 and max(abs(web[i + c] - native[i + c]) for c in range(3)) <= 8)
                self.assertGreater(close / (WIDTH * HEIGHT), 0.995, f"{close} of {WIDTH * HEIGHT} pixels close")
                drawn, _ = hand_pixels(web)
                self.assertGreater(drawn, 1000)

    def test_simulate_prints_what_linux_prints(self):
        cases = [(1, "", []), (2, "", []),
                 (1, "&hands=10&background=1&skin-tones=1", ["--hands", "10", "--background", "--skin-tones"]),
                 (2, "&hands=10&background=1&skin-tones=1", ["--hands", "10", "--background", "--skin-tones"])]
        for seed, query, options in cases:
            with self.subTest(seed=seed, options=options), tempfile.TemporaryDirectory() as folder:
                linux = subprocess.run([LINUX_HOST, "--simulate", "120", "--seed", str(seed), *options],
                                       check=True, capture_output=True, text=True,
                                       env={**os.environ, "XDG_CONFIG_HOME": folder}).stdout
                page = self.open(f"?simulate=120&seed={seed}{query}")
                page.wait_for("document.getElementById('simulate-output')?.dataset.status", timeout=900, interval=1)
                self.assertEqual(page.evaluate("document.getElementById('simulate-output').dataset.status"), "0")
                self.assertEqual(page.evaluate("document.getElementById('simulate-output').textContent"), linux)
                console = "".join(text + "\n" for kind, text in page.console if kind == "log")
                self.assertEqual(console, linux)
                self.assertIn("checks passed", linux)

    def test_changed_setting_survives_reload_and_reaches_the_scene(self):
        page = self.open("?seed=5", [DRAW_COUNTER])
        page.wait_for(f"{FRAMES_DRAWN} >= 30")
        # A stored value that is no number of the store's counts as missing.
        page.evaluate("localStorage.setItem('MaxHands', 'lots')")
        self.load_again(page, "location.reload()")
        default_draws = page.evaluate("drawsPerFrame[drawsPerFrame.length - 1]")
        self.assertEqual(page.evaluate("document.querySelector('[name=MaxHands]').value"), "20")

        self.load_again(page, """(() => {
            const hands = document.querySelector('[name=MaxHands]');
            hands.value = '100';
            hands.dispatchEvent(new Event('change'));
        })()""")
        for reload in (False, True):
            if reload:
                self.load_again(page, "location.reload()")
            self.assertEqual(page.evaluate("localStorage.getItem('MaxHands')"), "100")
            self.assertEqual(page.evaluate("document.querySelector('[name=MaxHands]').value"), "100")
            draws = page.evaluate("drawsPerFrame[drawsPerFrame.length - 1]")
            self.assertGreaterEqual(draws, 4 * default_draws, f"{draws} draws a frame, {default_draws} with 20 hands")
        self.assertEqual(page.errors(), [])

    def enter_full_screen(self, page):
        box = page.evaluate("""(() => {
            const box = document.getElementById('full-screen').getBoundingClientRect();
            return [box.x + box.width / 2, box.y + box.height / 2];
        })()""")
        for kind in ("mousePressed", "mouseReleased"):
            page.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)
        page.wait_for("document.fullscreenElement !== null", timeout=10)
        # As a person would: after the page has shown full screen.
        self.browser.pump(0.5)

    def move_mouse(self, page, points):
        for x, y in points:
            page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)

    def still_full_screen(self, page):
        self.browser.pump(0.5)
        return page.evaluate("document.fullscreenElement !== null")

    def test_input_ends_full_screen(self):
        page = self.open("?seed=9")
        page.wait_for(f"{FRAMES_DRAWN} >= 10")
        # The first three motion reports are ignored wherever they are; the
        # fourth is where the mouse is first seen.
        settle = [(100, 100), (600, 500), (900, 100), (400, 300)]
        cases = {
            "key": lambda: page.call("Input.dispatchKeyEvent", type="keyDown", key="a", code="KeyA", text="a"),
            "click": lambda: [page.call("Input.dispatchMouseEvent", type=kind, x=640, y=360, button="left",
                                        clickCount=1) for kind in ("mousePressed", "mouseReleased")],
            "wheel": lambda: page.call("Input.dispatchMouseEvent", type="mouseWheel", x=640, y=360, deltaX=0,
                                       deltaY=120),
            "move of 9 pixels": lambda: self.move_mouse(page, settle + [(400, 309)]),
        }
        for name, event in cases.items():
            with self.subTest(name):
                self.enter_full_screen(page)
                event()
                page.wait_for("document.fullscreenElement === null", timeout=10)
        with self.subTest("moves of up to 8 pixels"):
            self.enter_full_screen(page)
            self.move_mouse(page, settle + [(408, 300), (392, 308), (400, 292)])
            self.assertTrue(self.still_full_screen(page))
            self.move_mouse(page, [(391, 300)])
            page.wait_for("document.fullscreenElement === null", timeout=10)
        # Full screen is the screensaver; leaving it returns to the page, still drawing.
        frames = page.evaluate("Module._KbFramesDrawn()")
        page.wait_for(f"Module._KbFramesDrawn() > {frames}")

    def test_page_opens_offline_once_loaded(self):
        server, address = start_server(PAGE_FOLDER)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        context = self.browser.call("Target.createBrowserContext")["browserContextId"]
        self.addCleanup(lambda: self.browser.call("Target.disposeBrowserContext", browserContextId=context))
        page = self.browser.new_page(context=context)
        page.navigate(address + "index.html?seed=4")
        page.wait_for(f"{FRAMES_DRAWN} >= 10")
        page.evaluate("void navigator.serviceWorker.ready.then(() => window.offlineCopyReady = true)")
        page.wait_for("window.offlineCopyReady", timeout=60)
        server.terminate()
        server.wait()
        page.navigate(address + "index.html?seed=4")
        page.wait_for(f"document.readyState === 'complete' && {FRAMES_DRAWN} >= 30", timeout=30)
        self.assertEqual(page.evaluate("location.search"), "?seed=4")

    def test_bad_parameters_are_named_on_the_page(self):
        cases = {"?seed=-1": "seed", "?seed=4294967296": "seed", "?simulate=0": "simulate", "?hands=0": "hands",
                 "?fps=30": "fps"}
        for query, name in cases.items():
            with self.subTest(query):
                page = self.open(query)
                page.wait_for("typeof Module !== 'undefined' && Module.calledRun")
                self.assertIn(name, page.evaluate("document.getElementById('error').textContent"))
                self.assertFalse(page.evaluate("document.getElementById('error').hidden"))
                self.assertEqual(page.evaluate("Module._KbFramesDrawn()"), 0)


if __name__ == "__main__":
    PAGE_FOLDER, LINUX_HOST = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])
