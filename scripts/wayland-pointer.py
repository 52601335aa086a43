#!/usr/bin/env python3
"""A pointer for a wlroots compositor that has none (a headless one).

    wayland-pointer.py enter|click|move [SETTLE_MS]

Connects to $WAYLAND_DISPLAY in $XDG_RUNTIME_DIR, adds a virtual pointer to
the seat (zwlr_virtual_pointer_v1), waits SETTLE_MS milliseconds (default
1000) so that clients can take up the seat's new pointer, and moves it onto
the middle of the output. Then "click" clicks the left button there and
"move" moves on across the output in steps; "enter" does nothing more. At
the end the pointer is removed again. Spoken in the Wayland wire format directly, so that it needs
nothing beyond Python.
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110
EXTENT = 1000  # motion_absolute's coordinate range on each axis


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is the display
        self.pending = b""
        self.globals = {}

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("=II", obj, (8 + len(payload)) << 16 | opcode) + payload)

    def events(self):
        while True:
            while len(self.pending) >= 8:
                obj, word = struct.unpack_from("=II", self.pending)
                size = word >> 16
                if len(self.pending) < size:
                    break
                body = self.pending[8:size]
                self.pending = self.pending[size:]
                yield obj, word & 0xFFFF, body
            data = self.sock.recv(65536)
            if not data:
                raise SystemExit("wayland-pointer: the compositor closed the connection")
            self.pending += data

    def roundtrip(self, registry=None):
        callback = self.new_id()
        self.send(1, 0, struct.pack("=I", callback))  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("=III", body)
                raise SystemExit("wayland-pointer: protocol error %d: %s" % (code, body[12 : 12 + length - 1].decode()))
            if obj == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", body)
                interface = body[8 : 8 + length - 1].decode()
                (version,) = struct.unpack_from("=I", body, 8 + (length + 3) // 4 * 4)
                self.globals[interface] = (name, version)
            if obj == callback and opcode == 0:  # wl_callback.done
                return


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in ("enter", "click", "move"):
        sys.exit("usage: wayland-pointer.py enter|click|move [SETTLE_MS]")
    settle = (int(sys.argv[2]) if len(sys.argv) == 3 else 1000) / 1000
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, struct.pack("=I", registry))  # wl_display.get_registry
    wl.roundtrip(registry)
    interface = "zwlr_virtual_pointer_manager_v1"
    if interface not in wl.globals:
        sys.exit("wayland-pointer: the compositor offers no %s" % interface)
    name, _ = wl.globals[interface]
    manager = wl.new_id()
    wl.send(registry, 0, struct.pack("=I", name) + string(interface) + struct.pack("=II", 1, manager))
    pointer = wl.new_id()
    wl.send(manager, 0, struct.pack("=II", 0, pointer))  # create_virtual_pointer on the default seat
    wl.roundtrip()
    time.sleep(settle)

    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move_to(x, y):
        wl.send(pointer, 1, struct.pack("=IIIII", now(), x, y, EXTENT, EXTENT))  # motion_absolute
        wl.send(pointer, 4)  # frame

    # Onto the middle first: the pointer enters whatever is shown there.
    move_to(EXTENT // 2, EXTENT // 2)
    wl.roundtrip()
    time.sleep(0.2)
    if sys.argv[1] == "click":
        for state in (1, 0):
            wl.send(pointer, 2, struct.pack("=III", now(), BTN_LEFT, state))  # button
            wl.send(pointer, 4)
    elif sys.argv[1] == "move":
        for step in range(1, 11):
            move_to(EXTENT // 2 + step * 30, EXTENT // 2 + step * 20)
            wl.roundtrip()
            time.sleep(0.05)
    wl.roundtrip()
    time.sleep(0.2)
    wl.send(pointer, 8)  # destroy
    wl.roundtrip()


if __name__ == "__main__":
    main()
