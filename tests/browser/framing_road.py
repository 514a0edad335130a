#!/usr/bin/python3
"""A browser signed in as the administrator opens a page of another origin on the same host (a
second local server on another port) that shows the product's start page in a frame: the
browser refuses to show it there. The same frame in a page of the product's own static folder
shows the start page.

usage: framing_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from logo_road import own_static_folder  # noqa: E402
from sign_in_road import started_road  # noqa: E402

FRAME_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Frame</title></head>
<body><h1>Frame</h1><iframe id="framed" title="framed" src="%s"></iframe></body></html>
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def framed_text(road, page):
    """The text of the frame's document once the frame page has loaded; empty when the browser
    showed nothing of it."""
    driver = road.driver
    driver.get(page)
    road.heading("Frame")
    road.wait.until(lambda d: d.execute_script(
        "return document.readyState === 'complete'"))
    driver.switch_to.frame(driver.find_element(By.ID, "framed"))
    try:
        return driver.find_element(By.TAG_NAME, "body").text
    finally:
        driver.switch_to.default_content()


def run(program, source, scripts):
    with started_road(program, source, scripts, own_static_folder) as (road, company):
        start = road.base + "/zq.exe?nextpage=main"
        road.first_sign_in("Framing-Road-1")

        # A page of the product's own frames the start page.
        static = os.path.join(os.path.dirname(company), "html")
        with open(os.path.join(static, "frame.html"), "w", encoding="utf-8") as f:
            f.write(FRAME_PAGE % start)
        text = framed_text(road, road.base + "/html/frame.html")
        road.check("Start page" in text, "the product's own page frames the start page: %r"
                   % text[:200])

        # A page of another origin, a second server on the same host, does not.
        other = tempfile.mkdtemp(prefix="zq-other-origin.")
        with open(os.path.join(other, "frame.html"), "w", encoding="utf-8") as f:
            f.write(FRAME_PAGE % start)
        handler = functools.partial(QuietHandler, directory=other)
        second = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=second.serve_forever, daemon=True).start()
        try:
            text = framed_text(road, "http://127.0.0.1:%d/frame.html" % second.server_port)
        finally:
            second.shutdown()
            second.server_close()
            shutil.rmtree(other, ignore_errors=True)
        road.check("Start page" not in text and "admin" not in text,
                   "another origin's page cannot frame the start page: %r" % text[:200])
        return 1 if road.failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
