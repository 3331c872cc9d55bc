#!/usr/bin/env python3
"""The product check's reading of a manifest: the program's own manifest
passes, and each setting that Windows would read otherwise is named.

    python3 resources/check_product_test.py
"""
import pathlib
import re
import sys
import unittest

sys.dont_write_bytecode = True  # no cache folder in the source tree for the import below
import check_product  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
MANIFEST = (HERE / "brambleleaf.manifest").read_text(encoding="utf-8")
VERSION = re.search(r'name="Corvexa\.Brambleleaf\.Gold" version="([0-9.]+)"', MANIFEST).group(1)
CONTROLS = 'name="Microsoft.Windows.Common-Controls"'


class ManifestFaults(unittest.TestCase):
    def test_the_programs_manifest_passes(self):
        self.assertEqual(check_product.manifest_faults(MANIFEST, VERSION), [])

    def test_each_setting_windows_would_read_otherwise_is_named(self):
        cases = [
            # (what is changed, text of the shipped manifest, its replacement, the fault named)
            ("the dependency's type dropped", 'type="win32" ' + CONTROLS, CONTROLS, "of type win32"),
            ("the dependency's type another", 'type="win32" ' + CONTROLS, 'type="win64" ' + CONTROLS,
             "of type win32"),
            ("the program's type dropped", 'type="win32" name="Corvexa', 'name="Corvexa', "assembly's type"),
            ("another Common-Controls version", 'version="6.0.0.0"', 'version="5.82.0.0"', "Common-Controls"),
            ("another file version", 'version="%s"' % VERSION, 'version="1.0.0.0"', "file version"),
            ("elevated", 'level="asInvoker"', 'level="requireAdministrator"', "asInvoker"),
            ("not DPI-aware", ">true</dpiAware>", ">false</dpiAware>", "dpiAware"),
        ]
        for what, text, replacement, fault in cases:
            with self.subTest(what):
                self.assertIn(text, MANIFEST)
                faults = check_product.manifest_faults(MANIFEST.replace(text, replacement, 1), VERSION)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(fault, faults[0])


if __name__ == "__main__":
    unittest.main()
