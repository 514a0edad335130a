#!/usr/bin/python3
"""A browser goes the broadcast road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). The mail goes
to a real SMTP server (Debian's aiosmtpd, started here). The administrator sends a broadcast to
everyone from its page in the administration menu, and it reaches Olga. Olga then chooses on her
notifications page, reached from the top menu, not to receive messages to all users; the next
broadcast is queued for nobody. axe-core runs on every page visited: no serious or critical
accessibility violation may be found.

usage: broadcast_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                         <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (choose, errors, no_reference_in_fields, open_admin,  # noqa: E402
                           shown, sign_in, sign_in_admin, sign_out, submit_form_of, type_over,
                           unchanged, value)
from reset_road import run_with_mail, set_up, text_of  # noqa: E402


def broadcast(road, product, subject, body):
    """Sends a broadcast to everyone from the administration menu; the number queued."""
    open_admin(road, "Broadcast mail", "Broadcast mail")
    road.audit("the broadcast page")
    no_reference_in_fields(road, product + ": the broadcast page")
    choose(road, "bunit", "Everyone")
    type_over(road, "bsubjectu", subject)
    type_over(road, "bbodyu", body)
    submit_form_of(road, "bsubjectu")
    shown(road, "Broadcast mail")
    road.check(not errors(road), "%s: the broadcast is sent: %s" % (product, errors(road)))
    road.audit("the broadcast page after sending")
    status = road.driver.find_element(By.CSS_SELECTOR, "p[role=status]").text
    # The page offers the last message again.
    road.check(road.driver.find_element(By.ID, "bsubjectu").get_attribute("value") == subject,
               "%s: the subject is offered again" % product)
    return int(status.rsplit(" ", 1)[-1])


def go(road, company, product, peer):
    driver = road.driver
    seen = set(peer.messages())
    olga = set_up(road, company, product, peer, seen)

    sign_in_admin(road)
    broadcast(road, product, "Road news", "Hello all,\nsee $URL")
    message = peer.wait_for("Road news", seen)
    road.check(message is not None, "%s: the broadcast arrives" % product)
    if message is not None:
        road.check(message["to"].addresses[0].addr_spec == "olga@example.com",
                   "%s: the broadcast goes to olga" % product)
        # The browser posts the text's line breaks as CR LF.
        text = text_of(message).replace("\r\n", "\n")
        road.check(text.startswith("Hello all,\nsee %s/zq.exe" % road.base),
                   "%s: the address of the server is in the text: %r" % (product, text))
    sign_out(road)

    # Olga turns messages to all users off on her own page.
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Notifications"))
    shown(road, "Notifications")
    road.audit("the notifications page")
    no_reference_in_fields(road, product + ": the notifications page")
    # Her switches saved as they stand change no row.
    before = company.contents()
    submit_form_of(road, "notifyBroadcast")
    shown(road, "Notifications")
    unchanged(road, company, product + ": the notifications saved unchanged", before)
    choose(road, "notifyBroadcast", "Do not send")
    submit_form_of(road, "notifyBroadcast")
    shown(road, "Notifications")
    road.check(not errors(road), "%s: the switches are saved: %s" % (product, errors(road)))
    road.check(driver.find_element(By.CSS_SELECTOR, "#notifyBroadcast option:checked").text ==
               "Do not send", "%s: the page shows the switch off" % product)
    road.check(value(company, "SELECT SettingValue FROM UserSettings WHERE UserId = %d AND "
                              "Name = 'Notify.Broadcast.Disabled'" % olga) in ("1", 1),
               "%s: the switch is stored" % product)
    sign_out(road)

    # The next broadcast is queued for nobody with an address.
    sign_in_admin(road)
    queued = broadcast(road, product, "Second news", "Hello again")
    road.check(queued == 0, "%s: nobody else gets the broadcast: %d" % (product, queued))
    road.check(value(company, "SELECT COUNT(*) FROM OutgoingEmail WHERE Subject = "
                              "'Second news'") == 0,
               "%s: no message is queued for olga" % product)
    sign_out(road)


def run(program, source, sqlite_scripts, postgresql_scripts):
    return run_with_mail(go, program, source, sqlite_scripts, postgresql_scripts)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
