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
"""
import json
import os
import subprocess
import sys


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
    service, _, path = names[0].partition("/")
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
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
