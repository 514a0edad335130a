"""Reads a stored message with Python's own mail parser and prints what it found, one item a
line, for the mail tests to compare with what they sent:

    envelope-from: ADDRESS
    envelope-to: ADDRESS                (one per recipient)
    header: NAME                        (every header name, in order, envelope lines left out)
    subject: TEXT                       (encoded words decoded)
    from: NAME|ADDRESS                  (and to:, cc:, bcc:, reply-to:, one line per address)
    date: TEXT                          (as written)
    message-id: TEXT
    part: PATH TYPE charset=C filename=F  (PATH is 0, 0.1, ... in tree order)
    body: PATH HEX                      (the decoded bytes of a leaf part)
    defect: PATH NAME                   (what the parser found out of standard in a part or in
                                         one of its headers; none for a well-formed message)

    /usr/bin/python3 read_mail.py FILE
"""

import email
import email.policy
import sys


def defects(message, path, out):
    for defect in message.defects:
        out.append("defect: %s %s" % (path, type(defect).__name__))
    for key in message.keys():
        for value in message.get_all(key, []):
            for defect in getattr(value, "defects", ()):
                out.append("defect: %s %s %s" % (path, key, type(defect).__name__))


def dump(message, path, out):
    defects(message, path, out)
    charset = message.get_content_charset() or ""
    filename = message.get_filename() or ""
    out.append("part: %s %s charset=%s filename=%s" % (path, message.get_content_type(), charset,
                                                       filename))
    if message.is_multipart():
        for i, child in enumerate(message.iter_parts()):
            dump(child, "%s.%d" % (path, i), out)
    else:
        out.append("body: %s %s" % (path, (message.get_payload(decode=True) or b"").hex()))


def main(name):
    with open(name, "rb") as stored:
        raw = stored.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    out = []
    for key, value in message.raw_items():
        if key == "Return-Path":
            out.append("envelope-from: " + str(value).strip("<>"))
        elif key == "X-Envelope-To":
            out.append("envelope-to: " + str(value).strip("<>"))
        else:
            out.append("header: " + key)
    if message["subject"] is not None:
        out.append("subject: " + str(message["subject"]))
    for field in ("from", "to", "cc", "bcc", "reply-to"):
        header = message[field]
        if header is not None:
            for address in header.addresses:
                out.append("%s: %s|%s" % (field, address.display_name, address.addr_spec))
    for field in ("date", "message-id"):
        if message[field] is not None:
            out.append("%s: %s" % (field, message[field]))
    dump(message, "0", out)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    # Header bytes the parser could not decode come back as they were stored.
    sys.stdout.reconfigure(encoding="utf-8", errors="surrogateescape")
    main(sys.argv[1])
