#!/usr/bin/env python3
"""Writes the umockdev descriptions (.umockdev, .ioctl) of the evdev devices the input lock tests
replay. Each device answers the ioctls libevdev asks at start-up, with capability bits as the
kernel reports them; EVIOCGKEY gives the keys held at the moment the device is opened."""
import os

KEY_LEFTMETA, KEY_ENTER, KEY_SPACE = 125, 28, 57
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
EV_SYN, EV_KEY, EV_REL, EV_MSC, EV_LED, EV_REP = 0, 1, 2, 4, 0x11, 0x14
REL_X, REL_Y, REL_WHEEL = 0, 1, 8
MSC_SCAN = 4


def bits(codes, size):
    data = bytearray(size)
    for code in codes:
        data[code // 8] |= 1 << (code % 8)
    return data.hex().upper()


def text(value, size=255):
    data = value.encode() + b"\0"
    return (data + bytes(size - len(data))).hex().upper()


BUS_USB, BUS_I8042 = 0x03, 0x11


def input_id(bus, vendor, product, version):
    return "".join("%02X%02X" % (v & 0xFF, v >> 8) for v in (bus, vendor, product, version))


def device(name, node, minor, keys, rel=(), held=(), phys="usb-0000:00:14.0-2/input0",
           ident=(BUS_USB, 0x046D, 0xC412, 0x1101)):
    types = [EV_SYN, EV_KEY, EV_MSC] + ([EV_REL] if rel else [])
    is_keyboard = 30 in keys
    if is_keyboard:
        types += [EV_LED, EV_REP]
    capability = {
        EV_KEY: (keys, 96), EV_REL: (rel, 8), 3: ((), 8), EV_MSC: ((MSC_SCAN,), 8), 5: ((), 8),
        EV_LED: ((0, 1, 2) if is_keyboard else (), 8), 0x12: ((), 8), 0x15: ((), 16),
    }
    lines = [
        "EVIOCGVERSION 0 01000100",
        "EVIOCGID 0 " + input_id(*ident),
        "EVIOCGNAME(0) %d %s" % (len(name) + 1, text(name)),
        "EVIOCGPHYS(0) %d %s" % (len(phys) + 1, text(phys)),
        "EVIOCGUNIQ(0) 1 " + text(""),
        "EVIOCGBIT(0) 8 " + bits(types, 8),
    ]
    for ev_type, (codes, size) in capability.items():
        lines.append("EVIOCGBIT(%d) %d %s" % (ev_type, size, bits(codes, size)))
    lines += [
        "EVIOCGPROP(0) 8 " + bits((), 8),
        "EVIOCGREP 0 FA00000021000000",
        "EVIOCGKEY(0) 96 " + bits(held, 96),
        "EVIOCGLED(0) 8 " + bits((), 8),
        "EVIOCGSW(0) 8 " + bits((), 8),
    ]
    with open(node + ".ioctl", "w") as out:
        out.write("\n".join(lines) + "\n")
    kind = "E: ID_INPUT_KEYBOARD=1\n" if is_keyboard else ""
    kind += "E: ID_INPUT_MOUSE=1\n" if rel else ""
    if ident[0] == BUS_I8042:
        sysfs = "/devices/platform/i8042/serio%d/input/input%d" % (0 if is_keyboard else 1, minor)
    else:
        sysfs = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.%d/input/input%d" % (minor - 64,
                                                                                    minor)
    with open(node + ".umockdev", "w") as out:
        out.write(
            "P: %s/%s\nN: input/%s\nE: DEVNAME=/dev/input/%s\nE: ID_INPUT=1\n%s"
            "E: MAJOR=13\nE: MINOR=%d\nE: SUBSYSTEM=input\nA: dev=13:%d\n\n"
            "P: %s\nE: NAME=\"%s\"\nE: SUBSYSTEM=input\nA: name=%s\n"
            % (sysfs, node, node, node, kind, minor, minor, sysfs, name, name))


letters_and_more = list(range(1, 120)) + [KEY_LEFTMETA, 126]
os.chdir(os.path.dirname(os.path.abspath(__file__)))
# A keyboard and mouse behind one wireless receiver: both locks take it.
device("Logitech USB Receiver", "event3", 67, letters_and_more + [BTN_LEFT, BTN_RIGHT, BTN_MIDDLE],
       rel=(REL_X, REL_Y, REL_WHEEL))
# A plain mouse: only the trackpad lock takes it.
device("PixArt USB Optical Mouse", "event4", 68, [BTN_LEFT, BTN_RIGHT, BTN_MIDDLE],
       rel=(REL_X, REL_Y, REL_WHEEL))
# A built-in keyboard whose left Super key is held when it is opened.
device("AT Translated Set 2 keyboard", "event5", 69, letters_and_more, held=(KEY_LEFTMETA,),
       phys="isa0060/serio0/input0", ident=(BUS_I8042, 0x0001, 0x0001, 0xAB41))
# A power button: a key device, but no keyboard.
device("Power Button", "event6", 70, [116], phys="LNXPWRBN/button/input0")
# A built-in pointing stick behind the keyboard controller.
device("TPPS/2 Elan TrackPoint", "event7", 71, [BTN_LEFT, BTN_RIGHT, BTN_MIDDLE],
       rel=(REL_X, REL_Y), phys="isa0060/serio1/input0", ident=(BUS_I8042, 0x0002, 0x000A, 0x0063))
