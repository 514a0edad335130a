#!/usr/bin/python3
"""A browser goes the logo road: the administrator sets the first password, signs in, opens the
system configuration, uploads the company logo, signs out and sees the logo on the sign-in page.
axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: logo_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import shutil
import sqlite3
import struct
import sys
import zlib

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road  # noqa: E402

PASSWORD = "Logo-Road-1"


def png_image(width, height):
    """A red PNG image of the size."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def own_static_folder(company):
    """The server publishes the logo in its static page folder: a copy of the source's, so
    that the road never writes into the source tree."""
    folder = os.path.dirname(company)
    source = None
    ini = os.path.join(folder, "zqserver.ini")
    with open(ini, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith("HTML="):
            source = line[5:]
            lines[i] = "HTML=" + os.path.join(folder, "html")
    shutil.copytree(source, os.path.join(folder, "html"))
    with open(ini, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def run(program, source, scripts):
    with started_road(program, source, scripts, own_static_folder) as (road, company):
        driver = road.driver
        logo = os.path.join(os.path.dirname(company), "our logo.png")
        with open(logo, "wb") as f:
            f.write(png_image(40, 20))

        # The first password, then the administrator signs in.
        driver.get(road.base + "/zq.exe")
        road.heading("Sign in")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.logo img"), "no logo yet")
        road.click(driver.find_element(By.PARTIAL_LINK_TEXT, "first password"))
        road.heading("First-run setup")
        road.fill("AdminPassword", PASSWORD)
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Sign in")
        road.fill("userpass", PASSWORD)
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Start page")

        # The administration menu leads to the system configuration.
        road.click(driver.find_element(By.LINK_TEXT, "Administration"))
        road.heading("Administration")
        road.click(driver.find_element(By.LINK_TEXT, "System configuration"))
        road.heading("System configuration")
        road.audit("the system configuration")

        # The logo is uploaded with the form.
        driver.find_element(By.ID, "cfglogo").send_keys(logo)
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[type=submit]"))
        road.heading("System configuration")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(not errors, "the save is accepted: %s" % errors)
        with sqlite3.connect(company) as db:
            row = db.execute("SELECT PreferenceValue FROM SystemPreferences "
                             "WHERE Name = 'Report.CustomerLogo'").fetchone()
        road.check(row is not None and row[0].startswith("customerlogo") and
                   row[0].endswith(".png"), "the logo is named: %s" % (row,))
        road.audit("the system configuration with its logo")

        # Signed out, the sign-in page shows the logo, loaded.
        road.click(driver.find_element(By.CSS_SELECTOR, "form.signout button"))
        road.heading("Sign in")
        images = driver.find_elements(By.CSS_SELECTOR, "p.logo img")
        road.check(len(images) == 1, "the sign-in page shows the logo")
        if images:
            road.check("/html/customerlogo" in images[0].get_attribute("src"),
                       "the logo comes from the static pages")
            road.check(driver.execute_script("return arguments[0].naturalWidth", images[0]) == 40,
                       "the logo is the uploaded image")
        road.audit("the sign-in page with the logo")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
