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
# the browser shows, and holds the frames once `limit` frames are drawn: the
# page then draws the frames --render --fps 60 draws. From frame
# `hideFrom` on (never when negative), the page is hidden between every two
# frames, most of the way from one to the next, for a hundred seconds in
# which, as in a hidden tab, it gets no frames: a page that plays all the
# time it is shown and none of the time it is hidden draws the same frames.
FIXED_CLOCK = """
(() => {
  let now = 1000, frames = 0, hidden = false;
  const limit = %d, hideFrom = %d;
  performance.now = () => now;
  Object.defineProperty(document, 'hidden', {get: () => hidden});
  Object.defineProperty(document, 'visibilityState', {get: () => hidden ? 'hidden' : 'visible'});
  const show = shown => { hidden = !shown; document.dispatchEvent(new Event('visibilitychange')); };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(function step() {
    if (frames >= limit) { request(step); return; }
    let step = 1000 / 60;
    if (hideFrom >= 0 && frames >= hideFrom) {
      now += 12;
      show(false);
      now += 100000;
      show(true);
      step -= 12;
    }
    frames++;
    now += step;
    callback(now);
  });
})();
"""

# Counts the WebGL draws of each frame the page draws.
DRAW_COUNTER = """
(() => {
  let draws = 0;
  window.drawsPerFrame = [];
  for (const context of [WebGLRenderingContext, WebGL2RenderingContext])
    for (const name of ['drawElements', 'drawArrays']) {
      const draw = context.prototype[name];
      context.prototype[name] = function(...args) { draws++; return draw.apply(this, args); };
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

    def open(self, query="", scripts=(), size=(WIDTH, HEIGHT), mobile=False, url=None):
        """A tab in a fresh browser context showing the page at the given size."""
        context = self.browser.call("Target.createBrowserContext")["browserContextId"]
        self.addCleanup(lambda: self.browser.call("Target.disposeBrowserContext", browserContextId=context))
        page = self.browser.new_page(context=context)
        page.call("Emulation.setDeviceMetricsOverride", width=size[0], height=size[1], deviceScaleFactor=1,
                  mobile=mobile)
        for script in scripts:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=script)
        page.navigate(url or self.address + "index.html" + query)
        return page

    def load_again(self, page, action):
        """Runs the script action, which loads a new document, and waits until it draws."""
        page.evaluate("window.previousDocument = true")
        page.evaluate(action)
        page.wait_for(f"!window.previousDocument && document.readyState === 'complete' && {FRAMES_DRAWN} >= 30")

    def hide_form(self, page):
        page.evaluate("document.getElementById('settings').style.visibility = 'hidden'")

    def test_page_loads_without_errors_or_warnings(self):
        # Loading, then a few seconds of frames, with the background and the
        # frame rate: every kind of draw the page makes.
        page = self.open("?seed=3&background=1&show-fps")
        page.wait_for(f"{FRAMES_DRAWN} >= 60")
        self.browser.pump(3.0)
        self.assertEqual([(kind, text) for kind, text in page.console if kind in ("error", "warning")], [])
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
        # The page's WebGL 2 shaders against Mesa's fixed-function pipeline:
        # lighting, colour material, texture-coordinate generation, 35-byte
        # vertices, quads and the view. Frame 110 of seed 7, drawn
        # plainly by both (the page does not anti-alias).
        cases = [("", [], -1), ("&background=1&skin-tones=1", ["--background", "--skin-tones"], -1),
                 ("&show-fps", ["--show-fps"], -1), ("", [], 20)]
        for query, options, hide_from in cases:
            with self.subTest(options=options, hide_from=hide_from), tempfile.TemporaryDirectory() as folder:
                subprocess.run([LINUX_HOST, "--render", folder, "--frames", "110", "--fps", "60", "--seed", "7",
                                "--size", f"{WIDTH}x{HEIGHT}", "--no-antialias", *options], check=True, capture_output=True,
                               env={**os.environ, "XDG_CONFIG_HOME": folder})
                _, _, native = read_png(os.path.join(folder, "frame-0109.png"))
                page = self.open(f"?seed=7{query}", [FIXED_CLOCK % (110, hide_from)])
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

    def address_form(self, page):
        """The address form as shown: {parameter: (value, marked bad)}, and whether it is visible."""
        return page.evaluate("""(() => {
            const form = document.getElementById('address');
            const fields = {};
            for (const input of form.querySelectorAll('input'))
                fields[input.name] = [input.value, input.getAttribute('aria-invalid') === 'true'];
            return [fields, !form.hidden && form.getBoundingClientRect().height > 0];
        })()""")

    def test_bad_parameters_are_named_on_the_page(self):
        # Each address, the parameters it must name, and those the form must mark.
        cases = [
            ("?seed=-1", ["seed must be a whole number from 0 to 4294967295"], ["seed"]),
            ("?seed=4294967296", ["seed"], ["seed"]),
            ("?simulate=0", ["simulate must be a number of seconds above 0"], ["simulate"]),
            ("?simulate=1e12", ["simulate at 60 frames a second must come to 1 to 10000000000 frames"], ["simulate"]),
            ("?simulate=0.001", ["must come to 1 to 10000000000 frames, not 0"], ["simulate"]),
            ("?simulate=Infinity", ['simulate must be a number of seconds above 0, not "Infinity"'], ["simulate"]),
            ("?simulate=0x10", ["simulate"], ["simulate"]),
            ("?simulate=1&fps=20000", ["fps must be a number of frames a second above 0 and at most 10000"], ["fps"]),
            ("?hands=0", ["hands must be a whole number from 1 to 1000"], ["hands"]),
            ("?fps=30", ["fps sets the frame rate of simulate, which is not given"], ["fps"]),
            ("?hands=5&hands=6", ["hands is given more than once"], ["hands"]),
            ("?show-fps=yes", ['show-fps must be 1, 0 or no value, not "yes"'], ["show-fps"]),
            ("?seed=-1&hands=50&background=2", ["seed", "background must be a whole number from 0 to 1"],
             ["seed", "background"]),
        ]
        for query, messages, marked in cases:
            with self.subTest(query):
                page = self.open(query)
                page.wait_for("typeof Module !== 'undefined' && Module.calledRun")
                form = page.evaluate("document.getElementById('address').textContent")
                for message in messages:
                    self.assertIn(message, form)
                self.assertNotIn("Infinity", form.replace('"Infinity"', ""))
                error = page.evaluate("document.getElementById('error').textContent")
                for name in marked or [messages[0].split()[0]]:
                    self.assertIn(name, error.partition(":")[2])
                self.assertFalse(page.evaluate("document.getElementById('error').hidden"))
                self.assertEqual(page.evaluate("Module._KbFramesDrawn()"), 0)
                fields, visible = self.address_form(page)
                self.assertTrue(visible)
                self.assertEqual(sorted(name for name, (_, bad) in fields.items() if bad), sorted(marked))
                self.assertEqual(page.evaluate("document.getElementById('status').textContent"), "")
        # The way back: the defaults run the scene.
        page.evaluate("document.querySelector('#address a.defaults').click()")
        page.wait_for(f"location.search === '' && {FRAMES_DRAWN} >= 10")
        self.assertTrue(page.evaluate("document.getElementById('error').hidden"))

    def test_unknown_parameter_is_named_and_left_out_when_run_again(self):
        page = self.open("?seed=8&hnads=50")
        page.wait_for("typeof Module !== 'undefined' && Module.calledRun")
        self.assertIn('"hnads" is not a parameter of this page (did you mean "hands"?)',
                      page.evaluate("document.getElementById('address').textContent"))
        self.assertEqual(page.evaluate("document.getElementById('error').textContent"),
                         "The address has a bad parameter: hnads.")
        self.assertEqual(page.evaluate("Module._KbFramesDrawn()"), 0)
        fields, visible = self.address_form(page)
        self.assertTrue(visible)
        self.assertEqual(fields, {"seed": ["8", False]})
        self.assertIn("hnads", page.evaluate("document.querySelector('#address .fields').textContent"))
        # Run again: the known parameters stay, the unknown one goes.
        page.evaluate("document.querySelector('#address [type=submit]').click()")
        page.wait_for(f"location.search === '?seed=8' && {FRAMES_DRAWN} >= 10")
        self.assertTrue(page.evaluate("document.getElementById('error').hidden"))

    def test_failed_simulation_shows_its_reason(self):
        # The address never asks for a run the program refuses; a run that fails anyway
        # puts the program's reason on the page, not only on the console.
        page = self.open("?seed=1")
        page.wait_for(f"{FRAMES_DRAWN} >= 1")
        page.evaluate("runSimulation({simulate: 1e12, fps: 60, seed: 1, overrides: {}})")
        page.wait_for("document.getElementById('simulate-output').dataset.status")
        self.assertEqual(page.evaluate("document.getElementById('simulate-output').dataset.status"), "2")
        error = page.evaluate("document.getElementById('error').textContent")
        self.assertIn("The simulation failed (status 2): knucklebrawl: --simulate needs between 1 and", error)
        self.assertFalse(page.evaluate("document.getElementById('error').hidden"))

    def test_opened_as_a_file_says_to_serve_it(self):
        page = self.open(url="file://" + os.path.abspath(os.path.join(PAGE_FOLDER, "index.html")))
        page.wait_for("document.readyState === 'complete' && !document.getElementById('error').hidden")
        self.browser.pump(1.0)
        error = page.evaluate("document.getElementById('error').textContent")
        self.assertIn("must come from a web server", error)
        self.assertIn("./run.sh --web", error)
        self.assertIn(f"python3 -m http.server --directory '{os.path.abspath(PAGE_FOLDER)}' 8000", error)
        self.assertNotIn("[object", error)
        self.assertEqual(page.evaluate("document.getElementById('status').textContent"), "")
        self.assertEqual(page.errors(), [])

    def test_stored_values_out_of_range_are_clamped_with_a_notice(self):
        page = self.open("?seed=6", [DRAW_COUNTER])
        page.wait_for(f"{FRAMES_DRAWN} >= 30")
        page.evaluate("localStorage.setItem('MaxHands', '-5'); localStorage.setItem('HandSize', '5000')")
        self.load_again(page, "location.reload()")
        notice = page.evaluate("document.getElementById('notice').textContent")
        self.assertIn("The stored MaxHands -5 is outside 1 to 1000; using 1.", notice)
        self.assertIn("The stored HandSize 5000 is outside 1 to 1000; using 1000.", notice)
        self.assertFalse(page.evaluate("document.getElementById('notice').hidden"))
        # The form shows the numbers drawn; the stored ones are left alone.
        self.assertEqual(page.evaluate("[...document.querySelectorAll('#settings output')].map(o => o.textContent)"),
                         ["1", "1000"])
        self.assertEqual(page.evaluate("localStorage.getItem('MaxHands')"), "-5")
        # The one hand is drawn: as many draws a frame as an address asking for one hand.
        clamped = page.evaluate("drawsPerFrame[drawsPerFrame.length - 1]")
        self.load_again(page, "location.replace('index.html?seed=6&hands=1&hand-size=1000')")
        self.assertEqual(clamped, page.evaluate("drawsPerFrame[drawsPerFrame.length - 1]"))
        self.assertTrue(page.evaluate("document.getElementById('notice').hidden"))

    def controls_in_view(self, page):
        """The page's controls and messages that lie partly outside the window."""
        return page.evaluate("""(() => {
            const outside = [];
            for (const node of document.querySelectorAll('#settings, #settings *, #messages p, #address, #address *')) {
                const box = node.getBoundingClientRect();
                if (box.width === 0 && box.height === 0)
                    continue;
                if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight)
                    outside.push(node.id || node.name || node.tagName);
            }
            return outside;
        })()""")

    def test_phone_sized_layout(self):
        # Upright and on its side; the hands' share of the picture at 1280 × 720 is the measure
        # of framing: the picture on a phone must show them as large for its size. Each is
        # frame 110 of one game, on the fixed clock.
        page = self.open("?seed=11", [FIXED_CLOCK % (110, -1)])
        page.wait_for(f"{FRAMES_DRAWN} >= 110")
        self.hide_form(page)
        drawn, _ = hand_pixels(page.screenshot()[2])
        desktop_share = drawn / (WIDTH * HEIGHT)
        for size in ((390, 844), (844, 390)):
            with self.subTest(size=size):
                page = self.open("?seed=11", [FIXED_CLOCK % (110, -1)], size=size, mobile=True)
                page.wait_for(f"{FRAMES_DRAWN} >= 110")
                canvas = page.evaluate("""(() => {
                    const box = document.getElementById('canvas').getBoundingClientRect();
                    const canvas = document.getElementById('canvas');
                    return [box.left, box.top, box.width, box.height, canvas.width, canvas.height];
                })()""")
                self.assertEqual(canvas, [0, 0, *size, *size])
                # The settings opened: every control in the window, the button a finger's size.
                page.evaluate("document.querySelector('#settings details').open = true")
                self.assertEqual(self.controls_in_view(page), [])
                button = page.evaluate("(() => { const b = document.getElementById('full-screen')"
                                       ".getBoundingClientRect(); return [b.width, b.height]; })()")
                self.assertGreaterEqual(min(button), 44)
                self.hide_form(page)
                width, height, pixels = page.screenshot()
                self.assertEqual((width, height), size)
                drawn, _ = hand_pixels(pixels)
                self.assertGreater(drawn / (width * height), desktop_share / 2,
                                   f"{drawn} hand pixels of {width * height}; {desktop_share:.4f} at {WIDTH}x{HEIGHT}")
                # An address error's form fits too.
                page = self.open("?seed=-1&hnads=5&show-fps=yes", size=size, mobile=True)
                page.wait_for("typeof Module !== 'undefined' && Module.calledRun")
                self.assertTrue(self.address_form(page)[1])
                self.assertEqual(self.controls_in_view(page), [])
                # Its two ways on are in sight without scrolling the form.
                self.assertTrue(page.evaluate("""(() => {
                    const form = document.getElementById('address').getBoundingClientRect();
                    return [...document.querySelectorAll('#address .button')].every(button => {
                        const box = button.getBoundingClientRect();
                        return box.top >= form.top && box.bottom <= form.bottom;
                    });
                })()"""))

if __name__ == "__main__":
    PAGE_FOLDER, LINUX_HOST = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])
