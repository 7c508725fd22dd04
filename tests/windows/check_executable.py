"""Checks the built Windows executable's headers and resources with pefile.

usage: /usr/bin/python3 tests/windows/check_executable.py build/windows/quillorn.exe

Debian's python3-pefile is installed for /usr/bin/python3 only.
"""

import io
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

EXECUTABLE = None

ICON_GROUP_ID = 32512
ICON_SIZES = [16, 24, 32, 48, 64, 72, 96, 128, 256]
VERSION_STRINGS = {
    "CompanyName": "quillorn",
    "FileDescription": "Quillorn",
    "FileVersion": "0.1.0",
    "ProductName": "Quillorn",
    "ProductVersion": "0.1.0",
}
ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def resources(pe, type_id):
    """{resource id: bytes} of one resource type, any language."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                found[entry.id] = pe.get_data(data.OffsetToData, data.Size)
    return found


def icon_image_size(image):
    """(width, height, bits per pixel) of an icon image: a PNG or a DIB with its mask."""
    if image.startswith(b"\x89PNG\r\n\x1a\n"):
        width, height, depth, colour_type = struct.unpack(">IIBB", image[16:26])
        channels = {6: 4, 2: 3, 4: 2, 0: 1}.get(colour_type, 0)
        return width, height, depth * channels
    header_size, width, double_height, planes, bits = struct.unpack("<IiiHH", image[:16])
    assert header_size == 40, f"an icon image that is neither PNG nor a DIB (header {header_size})"
    return width, double_height // 2, bits


class ExecutableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXECUTABLE)

    def test_is_a_64_bit_gui_program(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, 0x8664)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, 0x20B)  # PE32+
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, 2)  # Windows GUI, no console

    def test_needs_no_mingw_runtime_dlls(self):
        imported = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        for dll in ("libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"):
            with self.subTest(dll=dll):
                self.assertNotIn(dll, imported)
        # The web view loader is loaded at run time from the program's folder.
        self.assertNotIn("webview2loader.dll", imported)

    def test_version_block(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        for name in ("FileVersion", "ProductVersion"):
            with self.subTest(fixed=name):
                most = getattr(fixed, name + "MS")
                least = getattr(fixed, name + "LS")
                self.assertEqual((most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF), (0, 1, 0, 0))

        tables = []
        translations = []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                tables.extend(info.StringTable)
            elif info.Key == b"VarFileInfo":
                translations.extend(var.entry for var in info.Var)
        self.assertEqual([table.LangID for table in tables], [b"000004B0"])
        strings = {key.decode(): value.decode() for key, value in tables[0].entries.items()}
        self.assertEqual(strings, VERSION_STRINGS)
        self.assertEqual(translations, [{b"Translation": "0x0000 0x04b0"}])

    def test_icon_group_holds_nine_32_bit_images(self):
        groups = resources(self.pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
        self.assertIn(ICON_GROUP_ID, groups)
        icons = resources(self.pe, pefile.RESOURCE_TYPE["RT_ICON"])
        group = io.BytesIO(groups[ICON_GROUP_ID])
        reserved, kind, count = struct.unpack("<HHH", group.read(6))
        self.assertEqual((reserved, kind), (0, 1))
        sizes = []
        for _ in range(count):
            width, height, colours, _, planes, bits, size, icon_id = struct.unpack("<BBBBHHIH", group.read(14))
            width, height = width or 256, height or 256
            sizes.append(width)
            with self.subTest(size=width):
                self.assertEqual((width, height, colours, bits), (width, width, 0, 32))
                self.assertIn(icon_id, icons)
                self.assertEqual(len(icons[icon_id]), size)
                self.assertEqual(icon_image_size(icons[icon_id]), (width, width, 32))
        self.assertEqual(sorted(sizes), ICON_SIZES)

    def test_manifest_asks_for_common_controls_6_and_per_monitor_dpi(self):
        manifests = resources(self.pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
        # One manifest, the program's own (1 = the one the loader reads for a process).
        self.assertEqual(list(manifests), [1])
        root = ElementTree.fromstring(manifests[1])
        identities = [
            identity.attrib
            for identity in root.iter(ASSEMBLY + "assemblyIdentity")
            if identity.get("name") == "Microsoft.Windows.Common-Controls"
        ]
        self.assertEqual(len(identities), 1)
        self.assertEqual(
            {key: identities[0].get(key) for key in ("type", "version", "processorArchitecture", "language", "publicKeyToken")},
            {"type": "win32", "version": "6.0.0.0", "processorArchitecture": "*", "language": "*", "publicKeyToken": "6595b64144ccf1df"},
        )
        self.assertEqual([e.text for e in root.iter(SETTINGS_2016 + "dpiAwareness")], ["PerMonitorV2"])
        self.assertEqual([e.text for e in root.iter(SETTINGS_2005 + "dpiAware")], ["true/pm"])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    EXECUTABLE = sys.argv.pop(1)
    unittest.main(verbosity=2)
