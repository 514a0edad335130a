#!/usr/bin/python3
"""A browser goes the forgotten-password road, on a company database of each product: SQLite,
and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After
first-run setup the administrator points the mail at a real SMTP server (Debian's aiosmtpd,
started here) on the Mail form of the system configuration, which refuses to save without a
sender address and keeps what was typed, and whose "Send a test message" reaches the address
typed; then he adds a user with an e-mail address on the user
page; her welcome message arrives, and she sets a password of her own at her first sign-in. She
changes her address on her own e-mail page, which stores it only with her current password:
without it, and with a wrong one, the form shows the error at the password field, keeps the
address she typed and nothing is stored. She asks for a reset link on the sign-in page; the
message arrives at her new address with the link, absolute, made from the address the company
was set up from; following it she sets a new password, and signs in with it; the link does not
work a second time. axe-core runs on every page visited: no serious or critical accessibility
violation may be found.

usage: reset_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                     <folder of the PostgreSQL scripts>
"""
import email
import email.policy
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_user, errors, open_admin,  # noqa: E402
                           own_password, shown, sign_in, sign_out, submit_form_of, type_into,
                           type_over, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

CHOSEN = "Reset-Road-7"
NEW_ADDRESS = "olga.owner@example.org"


# The mailer sends what was queued on its next pass, at most 20 seconds on.
MAIL_ARRIVES = 90


class SmtpPeer:
    """The mail tests' aiosmtpd peer on a free loopback port, storing what it takes in a
    Maildir of its own folder; it ends when its standard input closes."""

    def __init__(self, source):
        self.folder = tempfile.mkdtemp(prefix="zq-smtp-peer.")
        self.maildir = os.path.join(self.folder, "Maildir")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(source, "tests", "email", "smtp_peer.py"),
             self.maildir], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.stdin.close()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def messages(self):
        new = os.path.join(self.maildir, "new")
        return sorted(os.listdir(new)) if os.path.isdir(new) else []

    def wait_for(self, subject, seen):
        """The first message not among the files seen whose subject is the one given, parsed;
        None when none has come in time."""
        end = time.monotonic() + MAIL_ARRIVES
        while time.monotonic() < end:
            for name in self.messages():
                if name in seen:
                    continue
                seen.add(name)
                with open(os.path.join(self.maildir, "new", name), "rb") as f:
                    message = email.message_from_binary_file(f, policy=email.policy.default)
                if message["subject"] == subject:
                    return message
            time.sleep(0.05)
        return None


def text_of(message):
    return message.get_body(preferencelist=("plain",)).get_content()


def mail_form(road, company, product, peer, seen):
    """The Mail form holds what sending needs: without a sender address it is refused on that
    field and keeps what was typed; "Send a test message" saves it and the message reaches the
    address typed, as the page says."""
    driver = road.driver
    type_over(road, "cfgsmtpserver", "127.0.0.1")
    type_over(road, "cfgsmtpport", str(peer.port))
    # The browser itself holds the form back: the sender field is required (the server's own
    # refusal of an empty sender is the configuration pages' test).
    driver.find_element(By.ID, "cfgpop3address").find_element(
        By.XPATH, "./ancestor::form//button[not(@name)]").click()
    road.check(driver.execute_script(
                   "return document.getElementById('cfgpop3address').validity.valueMissing"),
               "%s: without a sender the form is held back on that field" % product)
    road.check(field_value(road, "cfgsmtpserver") == "127.0.0.1" and
               field_value(road, "cfgsmtpport") == str(peer.port),
               "%s: the typed server and port are kept" % product)
    road.check(value(company, "SELECT COUNT(*) FROM SystemPreferences WHERE "
                              "Name = 'SMTP.Server' AND PreferenceValue = '127.0.0.1'") == 0,
               "%s: nothing is stored without a sender" % product)
    road.audit("the Mail form refused without a sender")
    type_over(road, "cfgpop3address", "orvane@example.test")
    type_into(road, "cfgsmtptest", "tess@example.org")
    road.click(driver.find_element(By.CSS_SELECTOR, "button[name=smtptest]"))
    shown(road, "System configuration")
    road.check(not errors(road), "%s: the mail settings are saved: %s" % (product, errors(road)))
    status = " ".join(e.text for e in driver.find_elements(By.CSS_SELECTOR, "p[role=status]"))
    road.check("The mail server took the test message to tess@example.org" in status,
               "%s: the page says the test message was taken: %r" % (product, status))
    road.audit("the Mail form after a test message")
    test = peer.wait_for("Orvane test message", seen)
    road.check(test is not None and test["to"].addresses[0].addr_spec == "tess@example.org" and
               test["from"].addresses[0].addr_spec == "orvane@example.test",
               "%s: the test message reaches the address typed" % product)


def set_up(road, company, product, peer, seen, check_form=False):
    """The mail goes to the peer; Olga, an employee with an e-mail address, gets her welcome
    message and sets a password of her own."""
    road.first_sign_in(ADMIN_PASSWORD)
    open_admin(road, "System configuration", "System configuration")
    if check_form:
        mail_form(road, company, product, peer, seen)
    else:
        type_over(road, "cfgsmtpserver", "127.0.0.1")
        type_over(road, "cfgsmtpport", str(peer.port))
        type_over(road, "cfgpop3address", "orvane@example.test")
        submit_form_of(road, "cfgsmtpserver")
        shown(road, "System configuration")
    road.check(not errors(road), "%s: the mail settings are saved: %s" % (product, errors(road)))
    address = value(company, "SELECT PreferenceValue FROM SystemPreferences "
                             "WHERE Name = 'OrvaneURL'")
    road.check(address == road.base + "/zq.exe",
               "%s: the first-run setup kept the application's address: %s" % (product, address))

    add_user(road, "Olga", "Owner", "olga", email="olga@example.com")
    olga = user_id(company, "olga")
    road.check(value(company, "SELECT Email FROM UserInfo WHERE Id = %d" % olga)
               == "olga@example.com", "%s: the e-mail address is stored" % product)
    welcome = peer.wait_for("Welcome to Orvane", seen)
    road.check(welcome is not None, "%s: the welcome message arrives" % product)
    if welcome is not None:
        text = text_of(welcome)
        road.check(welcome["to"].addresses[0].addr_spec == "olga@example.com" and
                   "Dear Olga Owner," in text and "Login name: olga" in text and
                   "Sign in at: %s/zq.exe" % road.base in text,
                   "%s: the welcome message names the login and the address: %s" %
                   (product, text))
    sign_out(road)
    sign_in(road, "olga")
    sign_out(road)
    return olga


def field_error(road, element_id):
    """The error shown beside the field, empty when none."""
    found = road.driver.find_elements(By.ID, element_id + "-error")
    return found[0].text if found else ""


def field_value(road, element_id):
    return road.driver.find_element(By.ID, element_id).get_attribute("value")


def change_address(road, company, product, olga):
    """Olga's own e-mail page changes her address only with her current password."""
    driver = road.driver
    stored = "SELECT Email FROM UserInfo WHERE Id = %d" % olga
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "My e-mail addresses"))
    shown(road, "My e-mail addresses")
    road.audit("the own e-mail page")
    road.check(field_value(road, "eemail") == "olga@example.com",
               "%s: the page shows the stored address" % product)
    label = driver.find_element(By.CSS_SELECTOR, "label[for='ecurrent']").text
    road.check(label == "Current password", "the password field is labelled: %r" % label)

    attempts = [(None, "Current password: Must type current password to change an e-mail "
                       "address."),
                ("Wrong-Pass-9", "Current password: Incorrect current password.")]
    for password, error in attempts:
        if password is None:
            type_over(road, "eemail", NEW_ADDRESS)
        else:
            type_into(road, "ecurrent", password)
        submit_form_of(road, "eemail")
        shown(road, "My e-mail addresses")
        road.check(field_error(road, "ecurrent") == error,
                   "%s: the password field shows %r: %r" %
                   (product, error, field_error(road, "ecurrent")))
        road.check(field_value(road, "eemail") == NEW_ADDRESS,
                   "%s: the typed address is kept: %r" % (product, field_value(road, "eemail")))
        road.check(field_value(road, "ecurrent") == "",
                   "%s: the password is not shown again" % product)
        road.check(value(company, stored) == "olga@example.com",
                   "%s: nothing is stored (%s)" % (product, password or "no password"))
    road.audit("the own e-mail page with an error at the password")

    type_into(road, "ecurrent", own_password("olga"))
    submit_form_of(road, "eemail")
    shown(road, "My e-mail addresses")
    road.check("Your e-mail addresses have been saved." in driver.page_source and
               not errors(road) and not field_error(road, "ecurrent"),
               "%s: the change is confirmed: %s" % (product, errors(road)))
    road.check(value(company, stored) == NEW_ADDRESS,
               "%s: the new address is stored with the right password" % product)
    road.check(field_value(road, "eemail") == NEW_ADDRESS,
               "%s: the page shows the new address" % product)
    road.audit("the own e-mail page after the change")
    sign_out(road)


def go(road, company, product, peer):
    driver = road.driver
    seen = set(peer.messages())
    olga = set_up(road, company, product, peer, seen, check_form=True)
    change_address(road, company, product, olga)

    # The sign-in page offers the forgotten-password form.
    driver.get(road.base + "/zq.exe")
    road.heading("Sign in")
    road.audit("the sign-in page with the forgotten-password form")
    type_into(road, "resetuserid", "olga")
    road.click(driver.find_element(By.CSS_SELECTOR, "section form button"))
    road.heading("Sign in")
    road.check("a link to reset the password has been sent" in driver.page_source,
               "the request is answered")
    road.audit("the sign-in page after a reset request")

    # The mail arrives; its link, absolute, leads to the page that sets the new password.
    message = peer.wait_for("Reset your Orvane password", seen)
    road.check(message is not None, "%s: the reset message arrives" % product)
    if message is None:
        return
    found = re.search(r"\S+nextpage=resetpassword&token=\S+", text_of(message))
    page = found.group(0) if found else ""
    road.check(page.startswith(road.base + "/zq.exe?nextpage=resetpassword&token="),
               "%s: the message holds the link: %s" % (product, page))
    road.check(message["to"].addresses[0].addr_spec == NEW_ADDRESS,
               "%s: the message goes to olga's new address" % product)
    driver.get(page)
    road.heading("Choose a new password")
    road.audit("the reset page")
    type_into(road, "pnew", CHOSEN)
    type_into(road, "pretype", CHOSEN)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Sign in")
    road.check("Your password has been reset successfully." in driver.page_source,
               "the reset is confirmed")
    road.check(driver.find_element(By.ID, "userid").get_attribute("value") == "olga",
               "the login name is offered")
    road.audit("the sign-in page after the reset")

    # The new password signs in.
    type_into(road, "userpass", CHOSEN)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Start page")
    road.check("olga" in driver.find_element(By.CLASS_NAME, "greeting").text,
               "olga is signed in")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.signout button"))
    road.heading("Sign in")

    # The link served once.
    driver.get(page)
    road.heading("Choose a new password")
    type_into(road, "pnew", "Again-Road-8")
    type_into(road, "pretype", "Again-Road-8")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Sign in")
    road.check("The link is not valid any more." in driver.page_source,
               "the used link is refused")
    road.audit("the sign-in page after a used link")
    stored = value(company, "SELECT Password FROM Login WHERE UserId = %d" % olga)
    road.check(stored.startswith("$a1$"),
               "%s: the new password is stored in the salted form" % product)


def run_with_mail(road_of, program, source, sqlite_scripts, postgresql_scripts):
    """Goes the road (road, company, product, peer) on each product, with one SMTP peer."""
    peer = SmtpPeer(source)
    try:
        return on_each_product(program, source, sqlite_scripts, postgresql_scripts,
                               lambda road, company, product: road_of(road, company, product,
                                                                      peer))
    finally:
        peer.stop()


def run(program, source, sqlite_scripts, postgresql_scripts):
    return run_with_mail(go, program, source, sqlite_scripts, postgresql_scripts)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
