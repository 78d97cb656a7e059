#!/usr/bin/env python3
"""The status-notifier item's exported menu as hosts see it, through busctl on the session bus.

  dbusmenu.py layout                 the menu as GetLayout gives it now (JSON, to stdout)
  dbusmenu.py marks LAYOUT [EVENTS]  "label<TAB>toggle-type<TAB>state" per item: of LAYOUT as it
                                     stands, or as a host that keeps LAYOUT and applies only the
                                     ItemsPropertiesUpdated signals in EVENTS (busctl monitor's
                                     JSON) would hold it
  dbusmenu.py revisions EVENTS       how many LayoutUpdated signals EVENTS holds
  dbusmenu.py click LABEL            what a host sends when the user chooses the item
  dbusmenu.py icon-sizes             the sizes IconPixmap offers, "WxH" per line
  dbusmenu.py icon WxH FILE          that IconPixmap picture as a PPM file (its alpha over white)
  dbusmenu.py tooltip                the item's tooltip title
  dbusmenu.py drawn-mark ROWS A B    which of ROWS equal rows of a host-drawn menu carries a
                                     check mark (0 first), or "none"/"several": A and B are
                                     screenshots of it with the first and second row highlighted
"""
import json
import os
import subprocess
import sys
from collections import Counter


def busctl(*args):
    out = subprocess.run(["busctl", "--address=" + os.environ["DBUS_SESSION_BUS_ADDRESS"],
                          "--json=short", *args], check=True, capture_output=True, text=True)
    return json.loads(out.stdout) if out.stdout.strip() else None


def item():
    """(bus name, object path) of the one registered item."""
    names = busctl("get-property", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                   "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")["data"]
    if not names:
        sys.exit("no status-notifier item is registered")
    # "NAME/PATH"; GNOME's watcher lists "NAME@/PATH".
    service, _, path = names[0].partition("/")
    service = service.removesuffix("@")
    return service, "/" + (path or "StatusNotifierItem")


def menu_path(service, path):
    return busctl("get-property", service, path, "org.kde.StatusNotifierItem", "Menu")["data"]


def layout():
    service, path = item()
    menu = menu_path(service, path)
    reply = busctl("call", service, menu, "com.canonical.dbusmenu", "GetLayout", "iias", "0",
                   "--", "-1", "0")
    return {"service": service, "menu": menu, "layout": reply["data"][1]}


def flatten(node, into):
    """Items by id: {id: properties}, in menu order, from a (ia{sv}av) layout node."""
    ident, props, children = node
    into[ident] = {key: value["data"] for key, value in props.items()}
    for child in children:
        flatten(child["data"], into)
    return into


def events(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("{"):
                yield json.loads(line)


def apply_updates(items, path):
    for event in events(path):
        if event.get("member") != "ItemsPropertiesUpdated":
            continue
        updated, removed = event["payload"]["data"]
        for ident, props in updated:
            if ident in items:
                items[ident].update({key: value["data"] for key, value in props.items()})
        for ident, keys in removed:
            for key in keys:
                items.get(ident, {}).pop(key, None)


def marks(items):
    for props in items.values():
        if props.get("type") == "separator" or not props.get("visible", True):
            continue
        if "label" not in props or props.get("children-display") == "submenu":
            continue
        print("%s\t%s\t%s" % (props["label"], props.get("toggle-type", "-"),
                              props.get("toggle-state", "-")))


def icon_pixmaps():
    service, path = item()
    return busctl("get-property", service, path, "org.kde.StatusNotifierItem",
                  "IconPixmap")["data"]


def ppm_of(png):
    ppm = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    header = ppm.split(b"\n", 3)
    width, height = (int(v) for v in header[1].split())
    return width, height, header[3]


def frame(width, height, pixels):
    """(left, top, right, bottom) of what differs from the corner's colour: the menu without a
    frame or the see-through margin (black in a screenshot) a theme with shadows draws round it."""
    corner = pixels[0:3]
    inside = [(x, y) for y in range(height) for x in range(width)
              if pixels[3 * (y * width + x):3 * (y * width + x) + 3] != corner]
    if not inside:
        return 0, 0, width, height
    return (min(x for x, _ in inside), min(y for _, y in inside),
            max(x for x, _ in inside) + 1, max(y for _, y in inside) + 1)


def drawn_mark(rows, first, second):
    """The row whose check indicator (the left 28 px, left of the labels) holds clearly more ink
    than the others: dark pixels on a light menu, light ones on a dark menu (by the colour most
    common there). An unmarked box, where a theme draws one, is alike in every row. The
    highlighted row is drawn in other colours, so row 0 (highlighted in FIRST) is read from
    SECOND, taken after the highlight moved on."""
    counts = []
    left, top, right, bottom = frame(*ppm_of(first))
    for row in range(rows):
        width, _, pixels = ppm_of(second if row == 0 else first)
        strip = [sum(pixels[3 * (y * width + x):3 * (y * width + x) + 3])
                 for y in range(top + row * (bottom - top) // rows,
                                top + (row + 1) * (bottom - top) // rows)
                 for x in range(left, min(left + 28, right))]
        light_menu = Counter(strip).most_common(1)[0][0] > 3 * 255 // 2
        counts.append(sum(1 for v in strip if (v < 250 if light_menu else v > 3 * 255 - 250)))
    ranked = sorted(range(rows), key=lambda i: counts[i], reverse=True)
    print("ink per row: %s" % counts, file=sys.stderr)
    if counts[ranked[0]] < counts[ranked[1]] + 10:
        return "none" if counts[ranked[0]] == counts[ranked[-1]] else "several"
    return str(ranked[0])


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "layout":
        json.dump(layout(), sys.stdout)
    elif command == "marks":
        with open(argv[2], encoding="utf-8") as f:
            items = flatten(json.load(f)["layout"], {})
        if len(argv) > 3:
            apply_updates(items, argv[3])
        marks(items)
    elif command == "revisions":
        print(sum(1 for e in events(argv[2]) if e.get("member") == "LayoutUpdated"))
    elif command == "click":
        now = layout()
        wanted = [i for i, p in flatten(now["layout"], {}).items() if p.get("label") == argv[2]]
        if not wanted:
            sys.exit("no item %r in the menu" % argv[2])
        busctl("call", now["service"], now["menu"], "com.canonical.dbusmenu", "Event", "isvu",
               str(wanted[0]), "clicked", "i", "0", "0")
    elif command == "icon-sizes":
        for width, height, _ in icon_pixmaps():
            print("%dx%d" % (width, height))
    elif command == "icon":
        width, height = (int(v) for v in argv[2].split("x"))
        for w, h, data in icon_pixmaps():
            if (w, h) != (width, height):
                continue
            rgb = bytearray()
            for i in range(0, len(data), 4):  # ARGB, network byte order
                a, r, g, b = data[i:i + 4]
                rgb += bytes(((c * a + 255 * (255 - a)) // 255) for c in (r, g, b))
            with open(argv[3], "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb))
            return
        sys.exit("no %s picture offered" % argv[2])
    elif command == "tooltip":
        service, path = item()
        print(busctl("get-property", service, path, "org.kde.StatusNotifierItem",
                     "ToolTip")["data"][2])
    elif command == "drawn-mark":
        print(drawn_mark(int(argv[2]), argv[3], argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
