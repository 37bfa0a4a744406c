"""What a screen reader sees of the program, read through AT-SPI on the session bus of the test.

  atspi.py tree            every object of the program: "DEPTH ROLE|NAME|INTERFACES|TEXT"
  atspi.py focus KEY...    presses the keys (xdotool) and prints "ROLE|NAME" of the first object
                           that then takes the focus
  atspi.py press NAME      does the first action of the link named NAME
  atspi.py contrast        for each run of one colour in the topic: "RATIO|GREEN|TEXT", its
                           contrast with the background and whether it is a pure green
"""
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = "Vantrel Server"


def program():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == PROGRAM:
            return app
    sys.exit(f"no application named {PROGRAM} on the bus")


def walk(node, depth=0):
    yield depth, node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def text_of(node):
    if "Text" not in node.get_interfaces():
        return ""
    return Atspi.Text.get_text(node, 0, min(Atspi.Text.get_character_count(node), 200)).replace("\n", " ")


def tree():
    for depth, node in walk(program()):
        interfaces = ",".join(node.get_interfaces())
        print(f"{depth} {node.get_role_name()}|{node.get_name()}|{interfaces}|{text_of(node)}")


def focus(keys):
    seen = []
    loop = GLib.MainLoop()

    def on_event(event):
        if event.detail1 == 1 and not seen:
            seen.append(f"{event.source.get_role_name()}|{event.source.get_name()}")
            loop.quit()

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    GLib.timeout_add(10000, loop.quit)
    GLib.idle_add(lambda: subprocess.run(["xdotool", "key", *keys], check=True) and False)
    loop.run()
    listener.deregister("object:state-changed:focused")
    print(seen[0] if seen else "nothing took the focus")


def press(name):
    for _, node in walk(program()):
        if node.get_role_name() == "link" and node.get_name() == name:
            Atspi.Action.do_action(node, 0)
            return
    sys.exit(f"no link named {name}")


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(int(c)) for c in rgb.split(","))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast():
    topic = next(node for _, node in walk(program()) if node.get_role_name() == "document frame")
    offset, count = 0, Atspi.Text.get_character_count(topic)
    while offset < count:
        attributes, start, end = Atspi.Text.get_attribute_run(topic, offset, False)
        fg, bg = luminance(attributes["fg-color"]), luminance(attributes["bg-color"])
        ratio = (max(fg, bg) + 0.05) / (min(fg, bg) + 0.05)
        r, g, b = attributes["fg-color"].split(",")
        text = Atspi.Text.get_text(topic, start, end).replace("\n", " ")
        print(f"{ratio:.2f}|{r == '0' and b == '0' and g != '0'}|{text}")
        offset = max(end, offset + 1)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "tree":
        tree()
    elif command == "focus":
        focus(sys.argv[2:])
    elif command == "press":
        press(sys.argv[2])
    elif command == "contrast":
        contrast()
