#!/usr/bin/env python3
"""Checks the product as shipped (the i686 brambleleaf.exe): it carries the
program's manifest (RT_MANIFEST 1) with the settings it was made with, its
version agrees with the version resource, and it stays small: its resources
(the .rsrc section) and the rest of the file (its code and data) each
within a bound.

    python3 resources/check_product.py build/i686/mainwindow/brambleleaf.exe

Exit status 0 when every check holds, 1 when one fails, 77 (a skip) when
the file is missing, unless CI=true, where a missing file fails too.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

RESOURCES_AT_MOST = 350_000
# The file less its .rsrc section.
CODE_AT_MOST = 900_000
RT_VERSION, RT_MANIFEST = 16, 24

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SETTINGS_2019 = "http://schemas.microsoft.com/SMI/2019/WindowsSettings"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class Image:
    """The sections and resources of a PE file."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not a Windows program")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = {}
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
            self.sections[name] = (virtual_size, rva, raw_size, raw_at)

    def offset(self, rva):
        for virtual_size, start, raw_size, raw_at in self.sections.values():
            if start <= rva < start + max(virtual_size, raw_size):
                return raw_at + rva - start
        raise ValueError("address 0x%x lies in no section" % rva)

    def resource(self, kind, ident):
        """The bytes of a resource given by type and id (any language), or None."""
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield name, target

        def find(directory, wanted):
            for name, target in entries(directory):
                if not name & 0x80000000 and name == wanted:
                    return target
            return None
        level = find(0, kind)
        if level is None or not level & 0x80000000:
            return None
        level = find(level & 0x7FFFFFFF, ident)
        if level is None or not level & 0x80000000:
            return None
        for _, leaf in entries(level & 0x7FFFFFFF):
            rva, size = struct.unpack_from("<II", self.data, base + (leaf & 0x7FFFFFFF))
            at = self.offset(rva)
            return self.data[at:at + size]
        return None


def file_version(version_resource):
    """The file version of a version resource, as "a.b.c.d"."""
    at = version_resource.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        raise ValueError("the version resource holds no fixed file information")
    high, low = struct.unpack_from("<II", version_resource, at + 8)
    return "%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)


def manifest_faults(text, version):
    """What is wrong with the manifest; empty when it is as made."""
    faults = []

    def need(condition, what):
        if not condition:
            faults.append(what)
    root = ET.fromstring(text)
    need(root.tag == "{%s}assembly" % ASM_V1, "the manifest is no assembly")
    identity = root.find("{%s}assemblyIdentity" % ASM_V1)
    need(identity is not None and identity.get("version") == version,
         "the assembly's version is the file version %s" % version)
    # Windows' side-by-side loader takes both identities, the program's and
    # its dependency's, only with type win32: without it on the dependency
    # the program runs with the old, unthemed controls.
    need(identity is not None and identity.get("type") == "win32", "the assembly's type is win32")
    level = root.find(".//{%s}requestedExecutionLevel" % ASM_V3)
    need(level is not None and level.get("level") == "asInvoker" and level.get("uiAccess") == "false",
         "requestedExecutionLevel asInvoker, uiAccess false")
    controls = [a for a in root.iterfind(".//{%s}dependentAssembly/{%s}assemblyIdentity" % (ASM_V1, ASM_V1))
                if a.get("name") == "Microsoft.Windows.Common-Controls"]
    need(len(controls) == 1 and controls[0].get("type") == "win32" and controls[0].get("version") == "6.0.0.0" and
         controls[0].get("processorArchitecture") == "*" and
         controls[0].get("publicKeyToken") == "6595b64144ccf1df",
         "one dependency on Microsoft.Windows.Common-Controls 6.0.0.0 of type win32 for any processor")
    systems = {e.get("Id") for e in root.iterfind(".//{%s}supportedOS" % COMPATIBILITY)}
    need(systems == set(SUPPORTED_OS), "supportedOS for %s, nothing else" % ", ".join(SUPPORTED_OS.values()))
    settings = root.find("{%s}application/{%s}windowsSettings" % (ASM_V3, ASM_V3))
    need(settings is not None, "windowsSettings")
    if settings is not None:
        def value(namespace, name):
            found = settings.find("{%s}%s" % (namespace, name))
            return None if found is None else (found.text or "").strip()
        need(value(SETTINGS_2005, "dpiAware") == "true", "dpiAware true (system DPI, not per monitor)")
        need(value(SETTINGS_2016, "dpiAwareness") is None, "no dpiAwareness (per-monitor) setting")
        need(value(SETTINGS_2016, "longPathAware") == "true", "longPathAware true")
        need(value(SETTINGS_2019, "activeCodePage") is None, "no activeCodePage (the program is a wide one)")
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    if not os.path.isfile(path):
        print("no product to check: %s" % path, file=sys.stderr)
        return 1 if os.environ.get("CI") == "true" else 77
    with open(path, "rb") as f:
        image = Image(f.read())
    faults = []
    manifest = image.resource(RT_MANIFEST, 1)
    version = image.resource(RT_VERSION, 1)
    if manifest is None:
        faults.append("no manifest (RT_MANIFEST 1)")
    elif version is None:
        faults.append("no version resource")
    else:
        faults += manifest_faults(manifest.decode("utf-8"), file_version(version))
    resources = image.sections.get(".rsrc", (0,))[0]
    code = len(image.data) - resources
    if resources > RESOURCES_AT_MOST:
        faults.append("resources of %d bytes, more than %d" % (resources, RESOURCES_AT_MOST))
    if code > CODE_AT_MOST:
        faults.append("%d bytes without its resources, more than %d" % (code, CODE_AT_MOST))
    for fault in faults:
        print("%s: %s" % (path, fault), file=sys.stderr)
    if not faults:
        print("%s: the manifest as made; %d bytes, resources %d (at most %d), the rest %d (at most %d)"
              % (path, len(image.data), resources, RESOURCES_AT_MOST, code, CODE_AT_MOST))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
