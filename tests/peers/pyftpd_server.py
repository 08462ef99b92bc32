"""pyftpdlib serving DATA read-only to one user and to anonymous.

usage: /usr/bin/python3 pyftpd_server.py DATA PORT PASV_MIN PASV_MAX USER PASSWORD LOG
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    data, port, pasv_min, pasv_max, user, password, log = sys.argv[1:8]
    logging.basicConfig(filename=log, level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, data, perm="elr")
    authorizer.add_anonymous(data, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = range(int(pasv_min), int(pasv_max) + 1)
    handler.permit_foreign_addresses = False
    server = FTPServer(("127.0.0.1", int(port)), handler)
    server.max_cons = 256
    server.serve_forever()


if __name__ == "__main__":
    main()
