"""Test mail servers on 127.0.0.1: SMTP with AUTH (aiosmtpd) delivering the account's own
mail into its Maildir (which the POP3 server serves) and every other mail into the Maildir
"MAILDIR.sent" beside it, as mail to customers leaves for their own servers; recipients at
"refused.test" are refused with 550.

usage: mail_servers.py smtp MAILDIR PORT USER PASSWORD
       mail_servers.py put MAILDIR  (messages as JSON on stdin: [{"from","subject","date","id","headers"}])
       mail_servers.py show MAILDIR (every message as JSON on stdout, subject and body decoded)
"""
import email
import email.header
import email.utils
import json
import mailbox
import sys
import threading


def serve_smtp(maildir, port, user, password):
    from aiosmtpd.controller import Controller
    from aiosmtpd.handlers import Mailbox
    from aiosmtpd.smtp import AuthResult, LoginPassword

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)

    class RefusingMailbox(Mailbox):
        # Recipients at "refused.test" are refused, as a server refuses an unknown mailbox.
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.lower().endswith("@refused.test"):
                return "550 5.1.1 mailbox unavailable"
            envelope.rcpt_tos.append(address)
            return "250 OK"

    class ShopMailbox(RefusingMailbox):
        # Only the account's own mail stays in the box the POP3 server serves.
        def __init__(self):
            super().__init__(maildir)
            self.sent = mailbox.Maildir(sent_box(maildir), create=True)

        def handle_message(self, message):
            if user.lower() in message.get("X-RcptTo", "").lower():
                self.mailbox.add(message)
            else:
                self.sent.add(message)

    controller = Controller(ShopMailbox(), hostname="127.0.0.1", port=int(port),
                            authenticator=authenticator, auth_required=True, auth_require_tls=False)
    controller.start()
    print("ready", flush=True)
    threading.Event().wait()


def sent_box(maildir):
    return maildir.rstrip("/") + ".sent"


def put(maildir):
    box = mailbox.Maildir(maildir, create=True)
    for item in json.load(sys.stdin):
        message = email.message.EmailMessage()
        message["From"] = item["from"]
        message["To"] = "shop@zorvmail.test"
        message["Subject"] = item["subject"]
        message["Date"] = item["date"]
        message["Message-ID"] = "<%s@test>" % item["id"]
        for name, value in item.get("headers", {}).items():
            message[name] = value
        message.set_content("registration")
        box.add(message)


def show(maildir):
    found = []
    messages = list(mailbox.Maildir(maildir, create=False))
    messages += list(mailbox.Maildir(sent_box(maildir), create=True))
    for message in messages:
        subject = str(email.header.make_header(email.header.decode_header(message["Subject"] or "")))
        payload = message.get_payload(decode=True) or b""
        charset = message.get_content_charset() or "ascii"
        found.append({"to": message.get("X-RcptTo", ""), "subject": subject,
                      "body": payload.decode(charset), "charset": charset,
                      "subject_raw": message["Subject"] or "", "id": message.get("Message-ID", ""),
                      "from": str(email.header.make_header(email.header.decode_header(message["From"] or "")))})
    json.dump(found, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    if sys.argv[1] == "smtp":
        serve_smtp(*sys.argv[2:6])
    elif sys.argv[1] == "put":
        put(sys.argv[2])
    else:
        show(sys.argv[2])
