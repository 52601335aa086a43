"""Headless Chromium driven over its DevTools protocol, with nothing beyond
Python's standard library: a WebSocket client (RFC 6455, the client's side),
a browser started with a fresh profile on SwiftShader's software WebGL, and
the few protocol calls the page's tests make."""

import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import urllib.request
import zlib


class WebSocket:
    """A client connection that sends and receives whole text messages."""

    def __init__(self, url, timeout=60.0):
        assert url.startswith("ws://"), url
        host_port, _, path = url[len("ws://"):].partition("/")
        host, _, port = host_port.partition(":")
        self.sock = socket.create_connection((host, int(port)), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the browser closed the connection during the handshake")
            response += chunk
        head, _, self.pending = response.partition(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 101"):
            raise ConnectionError(f"WebSocket handshake refused: {head.decode(errors='replace')}")

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def _send_frame(self, opcode, payload):
        # A client masks every frame it sends.
        mask = os.urandom(4)
        header = bytes([0x80 | opcode])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            opcode, length = first & 0x0F, second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            if opcode == 0x9:  # ping
                self._send_frame(0xA, payload)
                continue
            if opcode == 0x8:
                raise ConnectionError("the browser closed the connection")
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


# What Chromium answers an evaluation that the page's navigation overtook.
NAVIGATION_ERRORS = ("Inspected target navigated or closed", "Execution context was destroyed",
                     "Cannot find context with specified id")


class Page:
    """One tab, attached through the browser's connection (a session)."""

    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        self.console = []  # (kind, text) in arrival order: console calls, exceptions, log entries

    def call(self, method, timeout=120.0, **params):
        return self.browser.call(method, session=self.session, timeout=timeout, **params)

    def evaluate(self, expression, timeout=120.0, user_gesture=False):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                           awaitPromise=True, userGesture=user_gesture)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {json.dumps(result['exceptionDetails'])[:2000]}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60.0, interval=0.1):
        """Evaluates expression until it is truthy; returns its value. An
        evaluation that a navigation cut short counts as not yet true: the
        tests wait this way for a page that is loading again."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except RuntimeError as error:
                if not any(cause in str(error) for cause in NAVIGATION_ERRORS):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"still false after {timeout} s: {expression}")
            self.browser.pump(interval)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def screenshot(self):
        """The page as it shows now: (width, height, RGB bytes)."""
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return decode_png(base64.b64decode(data))

    def errors(self):
        return [text for kind, text in self.console if kind == "error"]

    def messages(self):
        return [text for _, text in self.console]


# WebGL's renderer: SwiftShader, Chromium's own software renderer, or the
# system's OpenGL through EGL, which is Mesa's llvmpipe on a machine without
# a graphics processor. Chromium's block list refuses WebGL 2 on llvmpipe
# ("WebGL2 blocklisted" in its log), and a page then gets no WebGL 2 context.
SWIFTSHADER = ("--use-angle=swiftshader", "--enable-unsafe-swiftshader")
SYSTEM_EGL = ("--use-angle=gl-egl", "--ignore-gpu-blocklist")


class Browser:
    """Debian's Chromium, headless, with a fresh profile and no network, its
    WebGL drawn by the renderer the flags choose."""

    def __init__(self, width=1280, height=720, extra_flags=(), renderer_flags=SWIFTSHADER):
        self.profile = tempfile.mkdtemp(prefix="knucklebrawl-chromium-")
        flags = [
            "--headless=new", *renderer_flags,
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions",
            f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
            f"--window-size={width},{height}", "--hide-scrollbars",
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags += list(extra_flags)
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.process = subprocess.Popen(["chromium", *flags, "about:blank"], stdout=self.log, stderr=self.log)
        # Chromium writes the port it listens on, then a newline and its path.
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        lines = []
        while len(lines) < 2:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"Chromium did not start; see {self.log.name}")
            time.sleep(0.1)
            if os.path.exists(port_file):
                with open(port_file) as file:
                    lines = file.read().split("\n")
        port = lines[0]
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=30) as response:
            self.socket = WebSocket(json.load(response)["webSocketDebuggerUrl"])
        self.next_id = 0
        self.pages = {}

    def _dispatch(self, message):
        session = message.get("sessionId")
        page = self.pages.get(session)
        method = message.get("method")
        if not page or not method:
            return
        params = message["params"]
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(arg.get("value", arg.get("description", ""))) for arg in params["args"])
            page.console.append(("error" if params["type"] in ("error", "assert") else params["type"], text))
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            page.console.append(("error", details.get("exception", {}).get("description", details["text"])))
        elif method == "Log.entryAdded":
            entry = params["entry"]
            page.console.append((entry["level"], f"{entry['source']}: {entry['text']} {entry.get('url', '')}"))

    def call(self, method, session=None, timeout=120.0, **params):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params}
        if session:
            request["sessionId"] = session
        self.socket.send(json.dumps(request))
        self.socket.sock.settimeout(timeout)
        while True:
            message = json.loads(self.socket.receive())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._dispatch(message)

    def pump(self, seconds):
        """Takes the events that arrive within the given time."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            self.socket.sock.settimeout(left)
            try:
                self._dispatch(json.loads(self.socket.receive()))
            except (socket.timeout, TimeoutError):
                return

    def new_page(self, url="about:blank", context=None):
        """A new tab, in the given browser context (its own storage) or the default one."""
        params = {"browserContextId": context} if context else {}
        target = self.call("Target.createTarget", url="about:blank", **params)["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        page = Page(self, session)
        self.pages[session] = page
        for domain in ("Runtime", "Log", "Page"):
            page.call(f"{domain}.enable")
        if url != "about:blank":
            page.navigate(url)
        return page

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.socket.close()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def decode_png(data):
    """An 8-bit RGB or RGBA PNG, not interlaced, as (width, height, RGB bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unexpected kind of PNG"
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = bytes(b for i, b in enumerate(pixels) if i % 4 != 3)
    return width, height, pixels
