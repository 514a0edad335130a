#!/usr/bin/python3
"""The include checker, run on small trees planted beside the project's own library declarations.

Usage: check_layers_test.py <checker> <src folder> <layer> <layer> ...
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER, SOURCE, LAYERS = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]


def run_on(files):
    """Runs the checker on a tree holding the real src/CMakeLists.txt and the given files."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        shutil.copy(SOURCE / 'CMakeLists.txt', root / 'CMakeLists.txt')
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding='utf-8')
        done = subprocess.run([sys.executable, CHECKER, str(root), *LAYERS],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class IncludeChecker(unittest.TestCase):
    CASES = [
        # (planted file, what it includes, refused?, words the refusal must hold)
        ('business/people/Planted.h', 'business/timesheet/TimesheetSave.h', True,
         ['zq_timesheet', 'zq_business']),
        ('data/Planted.cpp', 'data/catalogue/TableCatalogue.h', True, ['zq_catalogue', 'zq_data']),
        ('business/Planted.cpp', 'app/VPageGate.h', True, ['above business']),
        ('business/timesheet/Planted.cpp', 'business/people/VBLUser.h', False, []),
        ('pages/sheets/Planted.cpp', 'business/timeoff/VBLTimeOff.h', False, []),
        ('pages/sheetform/Planted.cpp', 'pages/sheets/VTimesheetPage.h', True,
         ['zq_pages', 'zq_sheetform']),
        ('pages/offline/Planted.cpp', 'pages/sheetform/VTimesheetForm.h', False, []),
        ('notify/Planted.cpp', 'app/VPendingNotificationSend.h', True, ['above notify']),
        ('zqserver/Planted.cpp', 'migrator/engine/VersionChain.h', False, []),
    ]

    def test_each_planted_include(self):
        for planted, included, refused, words in self.CASES:
            with self.subTest(planted=planted, included=included):
                code, output = run_on({planted: f'#include "{included}"\n'})
                self.assertEqual(code, 1 if refused else 0, output)
                for word in words:
                    self.assertIn(word, output)
                if refused:
                    self.assertIn(planted, output)

    def test_a_library_of_the_same_folder_is_its_own(self):
        code, output = run_on({'business/people/A.cpp': '#include "business/money/B.h"\n'})
        self.assertEqual(code, 0, output)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]])
