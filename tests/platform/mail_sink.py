#!/usr/bin/python3
"""A local SMTP server for the mail tests: stores every accepted message into a
Maildir (new/NNN.eml, with the envelope recipients in new/NNN.rcpt), refuses chosen
recipients, and can drop the connection or stall on purpose.
Prints "PORT <n>" once it listens on 127.0.0.1."""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

ap = argparse.ArgumentParser()
ap.add_argument("--maildir", required=True)
ap.add_argument("--refuse", action="append", default=[])
ap.add_argument("--drop-after", type=int, default=0, help="close the connection at MAIL FROM after n messages")
ap.add_argument("--stall", type=float, default=0, help="seconds to wait before the reply to DATA")
ap.add_argument("--cert")
ap.add_argument("--key")
ap.add_argument("--login")
ap.add_argument("--password")
ap.add_argument("--implicit-tls", action="store_true", help="TLS from the first byte (with --cert/--key)")
args = ap.parse_args()

for sub in ("new", "cur", "tmp"):
    os.makedirs(os.path.join(args.maildir, sub), exist_ok=True)


class Handler:
    def __init__(self):
        self.count = 0
        self.connections = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if args.drop_after and self.count >= args.drop_after:
            server.transport.close()
            return "421 closing"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.stall:
            await asyncio.sleep(args.stall)
        self.count += 1
        base = os.path.join(args.maildir, "new", "%03d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        return "250 OK queued as %d" % self.count


handler = Handler()


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (args.login is not None and auth_data.login == args.login.encode()
          and auth_data.password == args.password.encode())
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


def tls_context():
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(args.cert, args.key)
    return ctx


def factory():
    handler.connections += 1
    with open(os.path.join(args.maildir, "connections"), "w") as f:
        f.write(str(handler.connections))
    kw = dict(hostname="localhost", timeout=60)
    if args.cert and not args.implicit_tls:
        kw.update(tls_context=tls_context(), require_starttls=True)
    if args.login:
        kw.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(args.cert) and not args.implicit_tls)
    return SMTP(handler, **kw)


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0, ssl=tls_context() if args.implicit_tls else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
