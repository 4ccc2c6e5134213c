#!/usr/bin/python3
"""Reads tumbalo.exe back as Windows would and checks what it carries.

    check_exe.py version  EXE MAKER   the version record, field by field
    check_exe.py icon     EXE ICO     the icon MAINICON: its sizes and images
    check_exe.py manifest EXE         the application manifest
    check_exe.py image    EXE         PE32 for i686, GUI, system DLLs only,
                                      none of a screen reader's (read by
                                      $OBJDUMP, the target's objdump)

The resources are taken out of the file by wrestool (icoutils), which knows
nothing of how they were made; the version record's binary form
(VS_VERSIONINFO: nested blocks of length, value length, type, UTF-16 key,
value and children, each on a 4-byte boundary) is parsed here, so a wrong
length or a missing terminator shows as well as a wrong value.  Every
failure is printed, and the exit code is 1 if there was one.
"""
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

failures = []


def check(ok: bool, what: str) -> None:
    if not ok:
        failures.append(what)


def run(*command: str) -> bytes:
    done = subprocess.run(command, capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode()}")
    return done.stdout


def resource_list(exe: str) -> list:
    """wrestool's listing: one dict per resource (type, name, language)."""
    found = []
    for line in run("wrestool", "-l", exe).decode().splitlines():
        fields = {}
        for word in line.split():
            if word.startswith("--") and "=" in word:
                key, _, value = word[2:].partition("=")
                fields[key] = value.strip("'")
        found.append(fields)
    return found


# --------------------------------------------------------------------------
# The version record


def block(data: bytes, at: int):
    """One VS_VERSIONINFO block at `at`: (key, value type, value bytes,
    children, end).  The value of a text block (type 1) is counted in UTF-16
    units, that of a binary block (type 0) in bytes."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    if length < 6 or end > len(data):
        raise ValueError(f"a block at {at} claims {length} bytes of {len(data) - at}")
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise ValueError(f"the key of the block at {at} has no terminator")
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + size]
    if value_at + size > end:
        raise ValueError(f"the value of {key!r} runs past its block")
    children = []
    child = (value_at + size + 3) & ~3
    while child < end:
        children.append(block(data, child))
        child = (children[-1][4] + 3) & ~3
    return key, kind, value, children, end


def text(value: bytes) -> str:
    """A text value: UTF-16 with one terminating NUL, which is not the text's."""
    if len(value) < 2 or value[-2:] != b"\0\0":
        failures.append(f"a text value {value!r} has no terminating NUL")
        return value.decode("utf-16-le", "replace")
    return value[:-2].decode("utf-16-le")


def check_version(exe: str, maker: str) -> None:
    records = [r for r in resource_list(exe) if r.get("type") == "16"]
    check(len(records) == 1, f"one version record, not {len(records)}: {records}")
    if not records:
        return
    check(records[0].get("language") == "1029",
          f"the version record's resource language is Czech (1029), not {records[0].get('language')}")
    raw = run("wrestool", "-x", "--raw", "-t", "16", exe)
    key, _, fixed, children, end = block(raw, 0)
    check(key == "VS_VERSION_INFO", f"the record's key is {key!r}")
    check(end == len(raw), f"the record is {end} bytes long, its resource {len(raw)}")

    check(len(fixed) == 52, f"the fixed part is {len(fixed)} bytes, not 52")
    (signature, _, file_ms, file_ls, product_ms, product_ls, flags_mask, flags, system, kind,
     subtype, date_ms, date_ls) = struct.unpack("<13I", fixed)
    check(signature == 0xFEEF04BD, f"the fixed part's signature is {signature:#x}")
    for name, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
        numbers = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        check(numbers == (1, 1, 0, 0), f"the numeric {name} version is {numbers}, not 1.1.0.0")
    check(flags & flags_mask == 0, f"file flags {flags:#x} (mask {flags_mask:#x}), not none")
    check(system == 0x4, f"target system {system:#x}, not 32-bit Windows (VOS__WINDOWS32, 0x4)")
    check(kind == 0x1, f"file type {kind:#x}, not an application (VFT_APP, 0x1)")
    check(subtype == 0 and date_ms == 0 and date_ls == 0,
          f"subtype {subtype:#x} and date {date_ms:#x}:{date_ls:#x}, not zero")

    names = [c[0] for c in children]
    check(names == ["StringFileInfo", "VarFileInfo"],
          f"the record holds {names}, not StringFileInfo and VarFileInfo")
    by_name = {c[0]: c for c in children}

    expected = {
        "FileVersion": "1.1.0.0",
        "ProductVersion": "1.1.0.0",
        "ProductName": "Tumbalo",
        "FileDescription": "Tumbalo. Zobrazuje náhodná čísla od 1 do 6.",
        "InternalName": "tumbalo",
        "OriginalFilename": "tumbalo.exe",
        "Comments": "",
        "CompanyName": maker,
        "LegalCopyright": maker,
        "LegalTrademarks": maker,
    }
    if "StringFileInfo" in by_name:
        tables = by_name["StringFileInfo"][3]
        keys = [t[0] for t in tables]
        check(keys == ["040504E2"], f"string blocks {keys}, not the one block 040504E2")
        for table in tables[:1]:
            found = {}
            for name, kind, value, _, _ in table[3]:
                check(kind == 1, f"{name} is not stored as text")
                check(name not in found, f"{name} twice")
                found[name] = text(value)
            for name, want in expected.items():
                check(name in found, f"no {name}")
                if name in found:
                    check(found[name] == want, f"{name} is {found[name]!r}, not {want!r}")
            extra = sorted(set(found) - set(expected))
            check(not extra, f"fields the record should not hold: {extra}")
    # The block's code page is 1250: its Czech text must be writable in it.
    try:
        expected["FileDescription"].encode("cp1250")
    except UnicodeEncodeError:
        failures.append("the description does not fit code page 1250")

    if "VarFileInfo" in by_name:
        variables = by_name["VarFileInfo"][3]
        check([v[0] for v in variables] == ["Translation"],
              f"VarFileInfo holds {[v[0] for v in variables]}, not Translation")
        for name, kind, value, _, _ in variables[:1]:
            check(kind == 0, "Translation is not stored as binary")
            pairs = struct.unpack(f"<{len(value) // 2}H", value)
            check(pairs == (0x0405, 0x04E2),
                  f"Translation is {[hex(p) for p in pairs]}, not 0x0405, 0x04E2")


# --------------------------------------------------------------------------
# The icon


def check_icon(exe: str, committed: str) -> None:
    groups = [r for r in resource_list(exe) if r.get("type") == "14"]
    check([g.get("name") for g in groups] == ["MAINICON"],
          f"icon groups {[g.get('name') for g in groups]}, not MAINICON alone")
    with tempfile.TemporaryDirectory() as folder:
        ico = pathlib.Path(folder) / "mainicon.ico"
        ico.write_bytes(run("wrestool", "-x", "-t", "14", "-n", "MAINICON", exe))
        listing = run("icotool", "-l", str(ico)).decode().split("\n")
        images = []
        for line in filter(None, listing):
            fields = dict(w[2:].split("=", 1) for w in line.split() if "=" in w)
            images.append((int(fields["width"]), int(fields["height"]),
                           int(fields["bit-depth"]), int(fields.get("palette-size", 0))))
        sizes = sorted(w for w, h, _, _ in images)
        check(sizes == [16, 32, 48, 256], f"icon sizes {sizes}, not 16, 32, 48 and 256")
        check(all(w == h for w, h, _, _ in images), f"an icon image is not square: {images}")
        check((32, 32, 4, 16) in images, f"no 32-pixel image in 16 colours: {images}")
        # What Windows shows is the committed icon, image for image.
        carried, drawn = ico_images(ico.read_bytes()), ico_images(pathlib.Path(committed).read_bytes())
        check(carried == drawn, f"the icon's images in the executable differ from {committed}: "
              f"{sorted(carried)} against {sorted(drawn)}")


def ico_images(data: bytes) -> dict:
    """An .ico file's images by (width, height, bits per pixel): their bytes."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    check(kind == 1, f"an icon file of type {kind}")
    images = {}
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images[(width or 256, height or 256, bits)] = data[offset:offset + size]
    return images


# --------------------------------------------------------------------------
# The manifest and the file itself


def check_manifest(exe: str) -> None:
    found = [r for r in resource_list(exe) if r.get("type") == "24"]
    check([m.get("name") for m in found] == ["1"], f"manifests {found}, not one numbered 1")
    if not found:
        return
    root = ET.fromstring(run("wrestool", "-x", "--raw", "-t", "24", "-n", "1", exe))
    asm_v3 = "{urn:schemas-microsoft-com:asm.v3}"
    identity = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    check(identity is not None and (identity.get("name"), identity.get("version"),
                                    identity.get("processorArchitecture"), identity.get("type"))
          == ("Tumbalo", "1.1.0.0", "x86", "win32"),
          f"the manifest names {None if identity is None else identity.attrib}, "
          "not Tumbalo 1.1.0.0 for x86")
    settings = {el.tag.split("}")[1]: (el.text or "").strip()
                for el in root.iter() if el.tag.endswith(("}dpiAware", "}dpiAwareness"))}
    check(settings.get("dpiAwareness", "").split(",")[0].strip() == "PerMonitorV2",
          f"DPI awareness {settings.get('dpiAwareness')!r}, not PerMonitorV2 first")
    check(settings.get("dpiAware") == "true/pm",
          f"the older DPI setting is {settings.get('dpiAware')!r}, not true/pm")
    supported = {el.get("Id").lower() for el in root.iter()
                 if el.tag == "{urn:schemas-microsoft-com:compatibility.v1}supportedOS"}
    windows = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
    }
    missing = [name for guid, name in windows.items() if guid not in supported]
    check(not missing, f"the manifest does not name Windows {missing}")
    check(supported <= set(windows), f"unknown systems: {sorted(supported - set(windows))}")
    levels = [el.get("level") for el in root.iter() if el.tag == asm_v3 + "requestedExecutionLevel"]
    check(levels == ["asInvoker"], f"execution level {levels}, not asInvoker")


# The DLLs every Windows has in its system folder: nothing to ship beside it.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "msvcrt.dll",
               "advapi32.dll", "comctl32.dll", "ole32.dll", "shlwapi.dll", "imm32.dll",
               "winmm.dll", "version.dll", "uxtheme.dll", "dwmapi.dll"}
# What serves screen readers (the windows' IAccessible, the texts' BSTRs) is
# loaded when a reader first asks, not with the program.
ON_DEMAND_DLLS = {"oleacc.dll", "oleaut32.dll"}


def check_image(exe: str) -> None:
    dump = run(os.environ.get("OBJDUMP", "i686-w64-mingw32-objdump"), "-p", exe).decode()
    lines = [line.split() for line in dump.splitlines()]
    check("file format pei-i386" in dump, "not a PE file for i386")
    magic = [w for w in lines if w[:1] == ["Magic"]]
    check(magic and magic[0][1] == "010b", f"optional header magic {magic}, not PE32 (010b)")
    subsystem = [w for w in lines if w[:1] == ["Subsystem"]]
    check(subsystem and subsystem[0][1] == "00000002",
          f"subsystem {subsystem}, not the Windows GUI (2)")
    dlls = sorted({w[2].lower() for w in lines if w[:2] == ["DLL", "Name:"]})
    check(bool(dlls), "imports no DLL at all")
    foreign = [d for d in dlls if d not in SYSTEM_DLLS | ON_DEMAND_DLLS]
    check(not foreign, f"imports DLLs that are not Windows' own: {foreign}")
    eager = [d for d in dlls if d in ON_DEMAND_DLLS]
    check(not eager, f"imports {eager}, which only a screen reader needs, with the program")


def main() -> None:
    what, exe, *rest = sys.argv[1:]
    {"version": check_version, "icon": check_icon, "manifest": check_manifest,
     "image": check_image}[what](exe, *rest)
    for failure in failures:
        print(f"{exe}: {failure}")
    if failures:
        sys.exit(1)
    print(f"{exe}: the {what} is as it should be")


if __name__ == "__main__":
    main()
