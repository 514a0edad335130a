"""A real SMTP server for the mail tests: Debian's aiosmtpd on 127.0.0.1 and a free port.

    /usr/bin/python3 smtp_peer.py MAILDIR [PORT]

A recipient whose local part is "refuse550" is refused for good ("550") and one whose local
part is "defer451" is asked to try again later ("451"); every other one is taken.

Each message it takes is stored in MAILDIR/new as it came (after the dot-unstuffing of the
dialogue), behind two kinds of envelope lines: "Return-Path: <sender>" and one
"X-Envelope-To: <recipient>" per RCPT. The file is in place before the server answers the
closing ".", so a client whose send returned finds it there.

Once listening (on PORT when given) it prints the port on a line of its own. It ends when its standard input
closes, so it never outlives the test that started it.
"""

import asyncio
import os
import sys
import threading

from aiosmtpd.smtp import SMTP


class MaildirHandler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        for sub in ("tmp", "new", "cur"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        local = address.split("@")[0].lower()
        if local == "refuse550":
            return "550 5.1.1 no such mailbox"
        if local == "defer451":
            return "451 4.3.0 try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = "%d.%06d.peer" % (os.getpid(), self.count)
        head = "Return-Path: <%s>\r\n" % envelope.mail_from
        head += "".join("X-Envelope-To: <%s>\r\n" % to for to in envelope.rcpt_tos)
        temporary = os.path.join(self.folder, "tmp", name)
        with open(temporary, "wb") as stored:
            stored.write(head.encode("utf-8") + envelope.original_content)
        os.rename(temporary, os.path.join(self.folder, "new", name))
        return "250 stored as " + name


async def serve(folder, port):
    loop = asyncio.get_running_loop()
    handler = MaildirHandler(folder)
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="peer.test", decode_data=False), "127.0.0.1", port)
    print(server.sockets[0].getsockname()[1], flush=True)
    stop = asyncio.Event()
    threading.Thread(target=lambda: (sys.stdin.buffer.read(), loop.call_soon_threadsafe(stop.set)),
                     daemon=True).start()
    await stop.wait()
    server.close()


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0))
