#!/usr/bin/env python3
"""Writes the trees the input permission check is tested on: what a laptop shows under
/dev/input, /sys/class/input and /run/udev/data, without opening any node. Capability bitmaps are
printed as the kernel prints them on a 64-bit machine (hex words, most significant first, leading
zero words left out); udev records carry the properties its input_id builtin sets."""
import os
import shutil

EV_SYN, EV_KEY, EV_REL, EV_ABS, EV_MSC, EV_SW, EV_LED, EV_REP = 0, 1, 2, 3, 4, 5, 0x11, 0x14
KEY_POWER, KEY_BRIGHTNESSDOWN, KEY_BRIGHTNESSUP, KEY_SWITCHVIDEOMODE = 116, 224, 225, 227
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
BTN_TOOL_FINGER, BTN_TOOL_QUINTTAP, BTN_TOUCH = 0x145, 0x148, 0x14A
BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP = 0x14D, 0x14E, 0x14F
REL_X, REL_Y = 0, 1
ABS_X, ABS_Y, ABS_PRESSURE, ABS_TOOL_WIDTH = 0, 1, 0x18, 0x1C
ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID = 0x2F, 0x35, 0x36, 0x39
SW_LID = 0


def bitmap(codes):
    value = 0
    for code in codes:
        value |= 1 << code
    words = []
    while value:
        words.append(value & (2**64 - 1))
        value >>= 64
    return " ".join("%x" % word for word in reversed(words)) or "0"


KEYBOARD_KEYS = list(range(1, 120)) + [125, 126, 127]

DEVICES = {
    "power-button": ("Power Button", [EV_SYN, EV_KEY], {"key": [KEY_POWER]},
                     ["ID_INPUT_KEY"]),
    "lid": ("Lid Switch", [EV_SYN, EV_SW], {"sw": [SW_LID]}, ["ID_INPUT_SWITCH"]),
    "keyboard": ("AT Translated Set 2 keyboard", [EV_SYN, EV_KEY, EV_MSC, EV_LED, EV_REP],
                 {"key": KEYBOARD_KEYS, "msc": [4]}, ["ID_INPUT_KEY", "ID_INPUT_KEYBOARD"]),
    "video-bus": ("Video Bus", [EV_SYN, EV_KEY],
                  {"key": [KEY_BRIGHTNESSDOWN, KEY_BRIGHTNESSUP, KEY_SWITCHVIDEOMODE]},
                  ["ID_INPUT_KEY"]),
    "touchpad": ("SynPS/2 Synaptics TouchPad", [EV_SYN, EV_KEY, EV_ABS],
                 {"key": [BTN_LEFT, BTN_TOOL_FINGER, BTN_TOOL_QUINTTAP, BTN_TOUCH,
                          BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP],
                  "abs": [ABS_X, ABS_Y, ABS_PRESSURE, ABS_TOOL_WIDTH, ABS_MT_SLOT,
                          ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID]},
                 ["ID_INPUT_TOUCHPAD"]),
    "trackpoint": ("TPPS/2 IBM TrackPoint", [EV_SYN, EV_KEY, EV_REL],
                   {"key": [BTN_LEFT, BTN_RIGHT, BTN_MIDDLE], "rel": [REL_X, REL_Y]},
                   ["ID_INPUT_MOUSE", "ID_INPUT_POINTINGSTICK"]),
    "twin": ("Norv pass-through: AT Translated Set 2 keyboard",
             [EV_SYN, EV_KEY, EV_MSC, EV_LED, EV_REP], {"key": KEYBOARD_KEYS, "msc": [4]},
             ["ID_INPUT_KEY", "ID_INPUT_KEYBOARD"]),
}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def tree(name, devices, udev=True):
    shutil.rmtree(name, ignore_errors=True)
    for number, kind in enumerate(devices):
        title, types, caps, properties = DEVICES[kind]
        node = "event%d" % number
        minor = 64 + number
        write("%s/dev/input/%s" % (name, node), "")
        sys_dir = "%s/sys/class/input/%s" % (name, node)
        write(sys_dir + "/dev", "13:%d\n" % minor)
        write(sys_dir + "/device/name", title + "\n")
        write(sys_dir + "/device/capabilities/ev", bitmap(types) + "\n")
        for cap in ("key", "rel", "abs", "sw"):
            write(sys_dir + "/device/capabilities/" + cap, bitmap(caps.get(cap, [])) + "\n")
        if udev:
            lines = ["I:%d" % (3187413 + number), "E:ID_INPUT=1"]
            lines += ["E:%s=1" % prop for prop in properties]
            lines += ["E:ID_PATH=platform-i8042-serio-%d" % number, "G:seat", "Q:seat", "V:1"]
            write("%s/run/udev/data/c13:%d" % (name, minor), "\n".join(lines) + "\n")


os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "trees"))
LAPTOP = ["power-button", "lid", "keyboard", "video-bus", "touchpad", "trackpoint", "twin"]
# A laptop: a keyboard, a touchpad and a pointing stick among buttons, a switch and Norv's twin.
tree("laptop", LAPTOP)
# The same laptop where udev keeps no database (or has not seen the devices yet).
tree("laptop-without-udev", LAPTOP, udev=False)
# A machine with only a power button and a lid switch, as some virtual machines show.
tree("buttons-only", ["power-button", "lid"])
