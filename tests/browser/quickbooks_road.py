#!/usr/bin/python3
"""A browser goes the QuickBooks road: the administrator opens the QuickBooks page from the
administration menu, links the server to a company file on the bridge peer (tests/api/
qb_bridge_peer.py, the one peer that the ini file allows), sees the qbXML version and the accounts
of the company file offered for the upload, uploads a date range, which ends with no refused
entry, and finds the linked company file kept. A server name that the ini does not list is refused with the advice to check it. axe-core
runs on every page visited: no serious or critical accessibility violation may be found.

usage: quickbooks_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import json
import os
import subprocess
import sys
import urllib.request

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import type_date  # noqa: E402
from sign_in_road import started_road  # noqa: E402

ADMIN_PASSWORD = "Ledger-Road-1"


def start_peer(source):
    peer = subprocess.Popen(["/usr/bin/python3", os.path.join(source, "tests", "api",
                                                               "qb_bridge_peer.py"),
                             "--until-input-ends"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = peer.stdout.readline()
    if not line.startswith("port "):
        peer.kill()
        raise RuntimeError("the bridge peer did not start")
    return peer, int(line.split()[1])


def reopen(road):
    road.click(road.driver.find_element(By.LINK_TEXT, "Administration"))
    road.heading("Administration")
    road.click(road.driver.find_element(By.LINK_TEXT, "QuickBooks"))
    road.heading("QuickBooks")


def run(program, source, scripts):
    peer, port = start_peer(source)
    try:
        def allow_peer(company):
            ini = os.path.join(os.path.dirname(company), "zqserver.ini")
            with open(ini, "a", encoding="utf-8") as f:
                f.write("\n[QUICKBOOKS]\nBRIDGEPEERS=127.0.0.1:%d\n" % port)

        with started_road(program, source, scripts, allow_peer) as (road, _):
            driver = road.driver
            road.first_sign_in(ADMIN_PASSWORD)
            road.click(driver.find_element(By.LINK_TEXT, "Administration"))
            road.heading("Administration")
            road.click(driver.find_element(By.LINK_TEXT, "QuickBooks"))
            road.heading("QuickBooks")
            road.audit("the QuickBooks page")

            # A computer that the ini does not list is never asked.
            road.fill("qbserver", "books.example")
            road.fill("qbfile", "C:\\Books\\Acme.qbw")
            road.click(driver.find_element(By.XPATH, "//form[.//input[@id='qbfile']]//button"))
            road.heading("QuickBooks")
            refusals = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
            road.check(len(refusals) == 1 and "might not be turned on" in refusals[0],
                       "an unlisted computer is refused: %s" % refusals)
            reopen(road)
            road.check(driver.find_element(By.ID, "qbfile").get_attribute("value") == "",
                       "nothing is kept after a failed link")

            road.fill("qbserver", "")
            road.fill("qbfile", "C:\\Books\\Acme.qbw")
            road.click(driver.find_element(By.XPATH, "//form[.//input[@id='qbfile']]//button"))
            road.heading("QuickBooks")
            road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"),
                       "the link succeeds: %s" % [e.text for e in
                                                  driver.find_elements(By.CSS_SELECTOR, "p.error")])
            status = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p[role=status]")]
            road.check(any("qbXML 2.0" in s for s in status), "the version is shown: %s" % status)
            accounts = [o.text for o in driver.find_elements(By.CSS_SELECTOR,
                                                             "#qbtsaccount option")]
            road.check(accounts == ["Services", "Accounts Payable", "Time Off"],
                       "the accounts are offered: %s" % accounts)
            road.audit("the QuickBooks page after linking")

            for field, day in (("qbstart", "2026-03-09"), ("qbend", "2026-03-15")):
                type_date(road, field, day)
            road.click(driver.find_element(By.XPATH, "//form[.//input[@id='qbstart']]//button"))
            road.heading("QuickBooks")
            road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"),
                       "the upload runs: %s" % [e.text for e in
                                                driver.find_elements(By.CSS_SELECTOR, "p.error")])
            done = driver.find_elements(By.ID, "qbdone")
            road.check(len(done) == 1, "the upload's counts are shown")
            counts = [e.text for e in driver.find_elements(By.CSS_SELECTOR,
                                                           "section[role=status] li")]
            road.check(len(counts) == 6 and all(c.endswith(" 0") for c in counts),
                       "nothing was refused: %s" % counts)
            with urllib.request.urlopen("http://127.0.0.1:%d/log" % port) as answer:
                sent = json.loads(answer.read().decode("utf-8"))
            road.check(sent == [], "a range without approved work sends nothing: %s" % sent)
            road.audit("the QuickBooks page after an upload")
            reopen(road)
            road.check(driver.find_element(By.ID, "qbfile").get_attribute("value") ==
                       "C:\\Books\\Acme.qbw", "the linked company file is kept")
            return 1 if road.failures else 0
    finally:
        peer.stdin.close()
        peer.wait()


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
