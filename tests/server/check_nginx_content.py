#!/usr/bin/env python3
"""The documented nginx configuration (server/nginx-content.conf) on a real nginx over
loopback, serving a tree exported by quillreels-server: it must answer the game as the
server does and refuse what the server refuses.

    check_nginx_content.py --server BINARY --content TREE --config SNIPPET

Exit 0 passes, 77 skips (nginx is not installed), else fails.
"""
import argparse
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

APP_ID = "com.velcaro.quillreels"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(port, target, header="Content-Type"):
    """(status, the header's value, body) of a request sent exactly as written."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    connection.putrequest("GET", target, skip_accept_encoding=True)
    connection.endheaders()
    answer = connection.getresponse()
    body = answer.read()
    connection.close()
    return answer.status, answer.getheader(header, ""), body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--content", required=True)
    parser.add_argument("--config", required=True)
    args = parser.parse_args()
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.access("/usr/sbin/nginx", os.X_OK) else None)
    if not nginx:
        print("skipped: nginx is not installed (Debian package nginx-light)")
        return 77

    tmp = tempfile.mkdtemp(prefix="quillreels-nginx-")
    os.chmod(tmp, 0o755)  # nginx's workers read the tree as an unprivileged user
    failures = []

    def expect(condition, message):
        if not condition:
            failures.append(message)

    server = None
    try:
        public = os.path.join(tmp, "public")
        port = free_port()
        base = "http://127.0.0.1:%d" % port
        export = subprocess.run([args.server, "--content", args.content, "--export", public, "--base", base],
                                capture_output=True, text=True,
                                env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        if export.returncode != 0:
            print("FAILED: the export failed:\n" + export.stderr)
            return 1
        # What must never be served: a secret beside the tree, a link to it, hidden names.
        with open(os.path.join(tmp, "secret.txt"), "w") as f:
            f.write("operator secret")
        os.symlink(os.path.join(tmp, "secret.txt"), os.path.join(public, "Slot1", "link.zip"))
        with open(os.path.join(public, ".git-credentials"), "w") as f:
            f.write("operator secret")
        with open(os.path.join(public, "Slot1", ".hidden.zip"), "w") as f:
            f.write("operator secret")
        for folder, _, files in os.walk(public):
            os.chmod(folder, 0o755)
            for name in files:
                os.chmod(os.path.join(folder, name), 0o644)

        conf = os.path.join(tmp, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""worker_processes 1;
pid %(tmp)s/nginx.pid;
error_log %(tmp)s/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path %(tmp)s/body;
    proxy_temp_path %(tmp)s/proxy;
    fastcgi_temp_path %(tmp)s/fastcgi;
    uwsgi_temp_path %(tmp)s/uwsgi;
    scgi_temp_path %(tmp)s/scgi;
    server {
        listen 127.0.0.1:%(port)d;
        root %(public)s;
        include %(snippet)s;
    }
}
""" % {"tmp": tmp, "port": port, "public": public, "snippet": os.path.abspath(args.config)})
        test = subprocess.run([nginx, "-t", "-p", tmp, "-c", conf], capture_output=True, text=True)
        if test.returncode != 0:
            print("FAILED: nginx refuses the configuration:\n" + test.stderr)
            return 1
        server = subprocess.Popen([nginx, "-p", tmp, "-c", conf, "-g", "daemon off;"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for _ in range(200):
            try:
                get(port, "/")
                break
            except OSError:
                time.sleep(0.05)

        with open(os.path.join(public, "service.plist"), "rb") as f:
            slot_list = f.read()
        status, kind, body = get(port, "/meridian/Service.php?zipv=1.2&AppID=" + APP_ID)
        expect(status == 200 and body == slot_list, "the slot list answered %d" % status)
        expect(kind.startswith("application/xml"), "the slot list came as %s" % kind)
        expect(("%s/Slot1/slot.zip" % base).encode() in body, "the slot list names no package under its base")
        _, caching, _ = get(port, "/meridian/Service.php?zipv=1.2&AppID=" + APP_ID, "Cache-Control")
        expect(caching == "no-cache", "the slot list may be cached (Cache-Control: %r)" % caching)
        for target in ["/meridian/Service.php?zipv=1.1&AppID=" + APP_ID,
                       "/meridian/Service.php?zipv=1.2&AppID=com.example.other",
                       "/meridian/Service.php"]:
            status, _, _ = get(port, target)
            expect(status == 404, "%s answered %d, not 404" % (target, status))

        with open(os.path.join(public, "Slot1", "slot.zip"), "rb") as f:
            package = f.read()
        status, kind, body = get(port, "/Slot1/slot.zip")
        expect(status == 200 and body == package, "the package answered %d" % status)
        expect(kind == "application/zip", "the package came as %s" % kind)

        # Hidden names and backslashes are refused as the server refuses them; a link is
        # not followed (nginx does not see the file at all) and a folder is not listed.
        refused = {"/.git-credentials": 403, "/Slot1/.hidden.zip": 403, "/Slot1/%2ehidden.zip": 403,
                   "/Slot1%5cslot.zip": 403, "/Slot1\\slot.zip": 403, "/Slot1/link.zip": 404,
                   "/Slot1/": 404, "/nothing.zip": 404}
        for target, wanted in refused.items():
            status, _, body = get(port, target)
            expect(status == wanted, "%s answered %d, not %d" % (target, status, wanted))
            expect(b"operator secret" not in body, "%s gave the secret away" % target)
        for target in ["/../secret.txt", "/%2e%2e/secret.txt", "/Slot1/..%2f..%2fsecret.txt", "/Slot1/%00.zip"]:
            status, _, body = get(port, target)
            expect(status >= 400 and b"operator secret" not in body, "%s answered %d" % (target, status))
    finally:
        if server:
            server.terminate()
            server.wait(timeout=20)
        shutil.rmtree(tmp, ignore_errors=True)
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print("passed: nginx serves the tree as the server does")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
