#!/usr/bin/python3
"""Fills in an offline sheet (an HTML page as mailed) in headless Chromium as a person does and
presses its send button; prints the mailto: address the page's own script opens, which a mail
program would turn into the reply. Ends with 77 when Chromium or its driver is missing.

usage: fill_offline_sheet.py <page file> <steps as JSON>
  steps: a list of ["choose", css, option text], ["type", css, text], ["tick", css] and
  ["press", button text], done in order.
"""
import json
import os
import sys
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
except ImportError:
    sys.exit(77)

HEADLESS_SHELL = "/usr/lib/chromium/chromium-headless-shell"
DRIVER = "/usr/bin/chromedriver"


def start():
    options = webdriver.ChromeOptions()
    options.binary_location = (HEADLESS_SHELL if os.path.exists(HEADLESS_SHELL)
                               else "/usr/bin/chromium")
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    # The navigation to mailto: goes nowhere in a headless browser; the DevTools events that
    # the performance log keeps name it.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def mailto(driver):
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Page.frameRequestedNavigation":
            url = message["params"].get("url", "")
            if url.startswith("mailto:"):
                return url
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not os.path.exists(DRIVER) or not (os.path.exists(HEADLESS_SHELL) or
                                          os.path.exists("/usr/bin/chromium")):
        sys.exit(77)
    page = os.path.abspath(sys.argv[1])
    steps = json.loads(sys.argv[2])
    driver = start()
    try:
        driver.get("file://" + page)
        for step in steps:
            kind, target = step[0], step[1]
            if kind == "press":
                buttons = [b for b in driver.find_elements(By.TAG_NAME, "button")
                           if b.text == target]
                if len(buttons) != 1:
                    sys.exit("no single button %r" % target)
                buttons[0].click()
                continue
            element = driver.find_element(By.CSS_SELECTOR, target)
            if kind == "choose":
                Select(element).select_by_visible_text(step[2])
            elif kind == "type":
                element.clear()
                element.send_keys(step[2])
            elif kind == "tick":
                if not element.is_selected():
                    element.click()
            else:
                sys.exit("unknown step %r" % kind)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            url = mailto(driver)
            if url is not None:
                print(url)
                return
            time.sleep(0.05)
        sys.exit("the page opened no mailto: address")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
