#!/usr/bin/python3
"""Where the catalogue's generators take a view's body from, on small planted folders.

Usage: body_path_test.py <schema folder>
"""
import os
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv[1])
from generate_catalogue import SchemaError, body_path  # noqa: E402


class BodyPath(unittest.TestCase):
    CASES = [
        # (folders holding V.sql, product asked, folder of the body taken, or None)
        (['sqlite', 'postgresql'], 'sqlite', 'sqlite'),
        (['sqlite', 'postgresql'], 'postgresql', 'postgresql'),
        (['shared'], 'sqlite', 'shared'),
        (['shared'], 'postgresql', 'shared'),
        (['sqlite'], 'postgresql', None),
        ([], 'sqlite', None),
    ]

    def test_each_case(self):
        for folders, product, taken in self.CASES:
            with self.subTest(folders=folders, product=product), \
                    tempfile.TemporaryDirectory() as root:
                for folder in folders:
                    os.makedirs(os.path.join(root, folder))
                    pathlib.Path(root, folder, 'V.sql').write_text('SELECT 1', encoding='utf-8')
                expected = os.path.join(root, taken, 'V.sql') if taken else None
                self.assertEqual(body_path(root, product, 'V'), expected)

    def test_a_body_written_twice_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            for folder in ('shared', 'postgresql'):
                os.makedirs(os.path.join(root, folder))
                pathlib.Path(root, folder, 'V.sql').write_text('SELECT 1', encoding='utf-8')
            # Refused for either product, naming both files.
            for product in ('sqlite', 'postgresql'):
                with self.assertRaises(SchemaError) as refusal:
                    body_path(root, product, 'V')
                self.assertIn(os.path.join('shared', 'V.sql'), str(refusal.exception))
                self.assertIn(os.path.join('postgresql', 'V.sql'), str(refusal.exception))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
