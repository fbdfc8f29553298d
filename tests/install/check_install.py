#!/usr/bin/env python3
"""The installed game and server, as a player's and an operator's machine gets them.

Each check installs the build into a fresh temporary prefix (cmake --install) or builds
the Debian packages (cpack) and unpacks them into a scratch root (dpkg -x), then starts
what it installed from there. Nothing outside the temporary folder is touched.

    check_install.py CHECK --build DIR --version X.Y.Z
    CHECK: layout | game | server | desktop | unit | package

Exit 0 passes, 77 skips (a tool is not installed; the message says which), else fails.
"""
import argparse
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

SKIP = 77
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
APP_ID = "com.velcaro.quillreels"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]
# Sanitizer builds keep a few process-lifetime caches of SDL and fontconfig.
ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", SDL_AUDIODRIVER="dummy")


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, env=ENV, **kwargs)
    if result.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (" ".join(command), result.returncode, result.stdout, result.stderr))
    return result.stdout


def install(build, prefix):
    run(["cmake", "--install", build, "--prefix", prefix])


def install_moved(build, tmp, where):
    """Installs into a prefix and moves it to `where` (inside tmp) afterwards; returns
    the moved prefix. What was installed must find its files from where it lies now."""
    prefix = os.path.join(tmp, "prefix")
    install(build, prefix)
    moved = os.path.join(tmp, where)
    os.makedirs(os.path.dirname(moved))
    shutil.move(prefix, moved)
    return moved


# ---- PNG pictures ---------------------------------------------------------------------

def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, colour = header[0], header[1], header[2], header[3]
    expect(depth == 8 and colour in (2, 6), "%s: only 8-bit RGB(A) is read here" % path)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 3:
            line = bytearray(b for i in range(0, stride, 3) for b in (line[i], line[i + 1], line[i + 2], 255))
        rows.append(line)
    return width, height, rows


def check_lobby_picture(path, reference):
    """The screenshot shows the lobby as the build tree's game draws it: not black, many
    colours, and nearly every pixel as in the reference run."""
    width, height, rows = read_png(path)
    expect((width, height) == (1136, 640), "%s is %dx%d, not the 1136x640 lobby" % (path, width, height))
    colours, bright = set(), 0
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width * 4, 16):
            r, g, b = row[x], row[x + 1], row[x + 2]
            colours.add((r >> 3, g >> 3, b >> 3))
            bright += (r + g + b) > 120
    samples = (height // 4) * (width // 4)
    expect(bright > samples // 4, "%s is mostly black (%d of %d samples lit)" % (path, bright, samples))
    expect(len(colours) > 300, "%s has only %d colours: no art was drawn" % (path, len(colours)))
    _, _, expected = read_png(reference)
    differing = 0
    for y in range(0, height, 2):
        a, b = rows[y], expected[y]
        for x in range(0, width * 4, 8):
            if max(abs(a[x] - b[x]), abs(a[x + 1] - b[x + 1]), abs(a[x + 2] - b[x + 2])) > 24:
                differing += 1
    compared = (height // 2) * (width // 2)
    expect(differing < compared * 0.02,
           "%s differs from the build tree's lobby in %d of %d pixels" % (path, differing, compared))


def screenshot(binary, out, workdir):
    data = tempfile.mkdtemp(dir=workdir)
    # Started from another folder, so nothing is found relative to the working directory.
    run([binary, "--headless", "--data-dir", data, "--seed", "7", "--seconds", "2", "--screenshot", out], cwd="/")


# ---- checks ---------------------------------------------------------------------------

def check_layout(args, tmp):
    prefix = os.path.join(tmp, "prefix")
    install(args.build, prefix)
    for path in ["bin/quillreels", "bin/slotsim", "bin/quillreels-server",
                 "share/quillreels/resources/iPhone/Slot1Data.plist",
                 "share/quillreels/resources/iPhone/HomeSceneBg1136.jpg",
                 "share/quillreels/content/service.plist", "share/quillreels/content/Slot1/slot.zip",
                 "share/quillreels/server/MatchModeData.plist",
                 "share/applications/%s.desktop" % APP_ID, "share/metainfo/%s.metainfo.xml" % APP_ID,
                 "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
                 "lib/systemd/system/quillreels-server.service", "share/doc/quillreels-server/README.md"]:
        expect(os.path.isfile(os.path.join(prefix, path)), "%s is not installed" % path)
    for program in ["quillreels", "slotsim", "quillreels-server"]:
        expect(os.access(os.path.join(prefix, "bin", program), os.X_OK), "bin/%s is not executable" % program)

    # The icon the desktop entry names, in every size, each a square picture of that size.
    with open(os.path.join(prefix, "share/applications/%s.desktop" % APP_ID)) as f:
        icon = re.search(r"^Icon=(.*)$", f.read(), re.M).group(1)
    for size in ICON_SIZES:
        path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, icon))
        expect(os.path.isfile(path), "no %dx%d icon named %s" % (size, size, icon))
        width, height, rows = read_png(path)
        expect((width, height) == (size, size), "%s is %dx%d" % (path, width, height))
        opaque = sum(1 for row in rows for i in range(3, len(row), 4) if row[i] > 200)
        expect(opaque > size * size // 2, "%s is mostly transparent: no art" % path)

    # The metadata names this release.
    with open(os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)) as f:
        releases = re.findall(r'<release version="([^"]+)"', f.read())
    expect(releases and releases[0] == args.version,
           "the newest release in the metainfo is %s, the project is %s" % (releases[:1], args.version))

    # No path of the build tree went into the programs: an installed copy runs anywhere.
    build_resources = os.path.join(os.path.realpath(args.build), "resources").encode()
    for program in ["quillreels", "slotsim"]:
        with open(os.path.join(prefix, "bin", program), "rb") as f:
            expect(build_resources not in f.read(), "bin/%s names the build tree's %s" % (program, build_resources))
    # The server's run bounds come from the installed Lucky Mode configuration, not the source tree's.
    with open(os.path.join(prefix, "bin", "quillreels-server"), "rb") as f:
        source_config = os.path.join(SOURCE, "iPhone").encode()
        expect(source_config not in f.read(), "bin/quillreels-server names the source tree's %s" % source_config)


def check_game(args, tmp):
    # Moved after the install: the game finds its resources from where it lies now.
    moved = install_moved(args.build, tmp, os.path.join("elsewhere", "games"))
    reference = os.path.join(tmp, "build-tree.png")
    screenshot(os.path.join(args.build, "bin", "quillreels"), reference, tmp)
    shot = os.path.join(tmp, "installed.png")
    screenshot(os.path.join(moved, "bin", "quillreels"), shot, tmp)
    check_lobby_picture(shot, reference)
    report = run([os.path.join(moved, "bin", "slotsim"), "simulate", "--spins", "2000", "--seed", "3"], cwd="/")
    expect("return to player" in report, "the installed slotsim found no configuration:\n" + report)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(url):
    try:
        with urllib.request.urlopen(url, timeout=5) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


def check_server(args, tmp):
    # Moved after the install: the server finds its Lucky Mode configuration from where it lies now.
    prefix = install_moved(args.build, tmp, os.path.join("elsewhere", "srv"))
    serve_and_check(os.path.join(prefix, "bin", "quillreels-server"), os.path.join(prefix, "share/quillreels/content"),
                    tmp)


def serve_and_check(program, content, tmp):
    """Starts the server `program` on `content`; its health, slot list and metrics answer."""
    port, metrics = free_port(), free_port()
    server = subprocess.Popen(
        [program, "--plain-http", "--port", str(port),
         "--content", content, "--db", os.path.join(tmp, "t.db"),
         "--metrics-listen", "127.0.0.1:%d" % metrics, "--log-format", "json",
         "--access-log", os.path.join(tmp, "access.log")],
        cwd="/", env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        status = None
        for _ in range(200):
            try:
                status, body = get("http://127.0.0.1:%d/healthz" % port)
                break
            except OSError:
                if server.poll() is not None:
                    raise Failure("%s stopped at once:\n%s" % (program, server.communicate()[1]))
                time.sleep(0.05)
        expect(status == 200, "the installed server's /healthz answered %s" % status)
        status, body = get("http://127.0.0.1:%d/meridian/Service.php?zipv=1.2&AppID=%s" % (port, APP_ID))
        expect(status == 200 and b"http://127.0.0.1:%d/Slot1/slot.zip" % port in body,
               "the installed content tree gives no slot list (%s)" % status)
        status, body = get("http://127.0.0.1:%d/metrics" % metrics)
        expect(status == 200 and b'quillreels_http_requests_total{route="service_list",status="200"} 1' in body,
               "the metrics did not count the slot list request:\n%s" % body.decode(errors="replace"))
    finally:
        server.terminate()
        _, errors = server.communicate(timeout=20)
    expect(server.returncode == 0, "the server did not stop cleanly:\n" + errors)


def check_desktop(args, tmp):
    missing = [tool for tool in ("desktop-file-validate", "appstreamcli") if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed (Debian packages desktop-file-utils, appstream)" % ", ".join(missing))
        return SKIP
    prefix = os.path.join(tmp, "prefix")
    install(args.build, prefix)
    run(["desktop-file-validate", os.path.join(prefix, "share/applications/%s.desktop" % APP_ID)])
    run(["appstreamcli", "validate", "--no-net", "--pedantic",
         os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)])


def verify_unit(unit, binary, tmp):
    """systemd-analyze verify on the unit, its ExecStart pointed at `binary` (verify checks
    that the program exists)."""
    with open(unit) as f:
        text = f.read()
    programs = re.findall(r"^ExecStart=(\S+)", text, re.M)
    expect(len(programs) == 1, "%s has no single ExecStart" % unit)
    folder = tempfile.mkdtemp(dir=tmp)
    checked = os.path.join(folder, "quillreels-server.service")
    with open(checked, "w") as f:
        f.write(text.replace("ExecStart=" + programs[0], "ExecStart=" + binary))
    run(["systemd-analyze", "verify", checked])
    return programs[0]


def check_unit(args, tmp):
    if not shutil.which("systemd-analyze"):
        print("skipped: systemd-analyze not installed (Debian package systemd)")
        return SKIP
    prefix = os.path.join(tmp, "prefix")
    install(args.build, prefix)
    unit = os.path.join(prefix, "lib/systemd/system/quillreels-server.service")
    program = verify_unit(unit, os.path.join(prefix, "bin/quillreels-server"), tmp)
    expect(program == os.path.join(prefix, "bin/quillreels-server"),
           "the installed unit starts %s, not the installed server" % program)
    with open(unit) as f:
        text = f.read()
    for setting in ["DynamicUser=yes", "StateDirectory=quillreels", "ProtectSystem=strict", "NoNewPrivileges=yes",
                    "PrivateTmp=yes", "ProtectHome=yes", "CapabilityBoundingSet=\n", "Restart=on-failure",
                    "LoadCredential=tls-key:", "LoadCredential=service-key:", "ExecReload=/bin/kill -HUP $MAINPID"]:
        expect(setting in text, "the unit lacks %r" % setting)


def package_dependencies(deb, root):
    """Every library the package's programs link themselves must come from a package it
    depends on (the libraries those link in turn are their own packages' business)."""
    depends = run(["dpkg-deb", "-f", deb, "Depends"])
    named = {re.split(r"[ (]", part.strip())[0] for part in depends.split(",")}
    for program in os.listdir(os.path.join(root, "usr/bin")):
        path = os.path.join(root, "usr/bin", program)
        linked = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", run(["readelf", "-d", path])))
        expect(linked, "%s links no shared library at all" % program)
        for line in run(["ldd", path]).splitlines():
            found = re.match(r"\s*(\S+) => (/\S+)", line)
            if not found or found.group(1) not in linked:
                continue
            owner = subprocess.run(["dpkg", "-S", os.path.realpath(found.group(2))], capture_output=True, text=True)
            if owner.returncode != 0:  # a library the build made itself, or none of Debian's
                owner = subprocess.run(["dpkg", "-S", found.group(2)], capture_output=True, text=True)
            expect(owner.returncode == 0, "%s links %s, which no Debian package holds" % (program, found.group(2)))
            package = owner.stdout.split(":")[0]
            expect(package in named, "%s links %s from %s, which %s does not depend on (Depends: %s)"
                   % (program, found.group(1), package, os.path.basename(deb), depends.strip()))
    return named


def check_package(args, tmp):
    missing = [tool for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps") if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed (Debian packages cmake, dpkg-dev)" % ", ".join(missing))
        return SKIP
    out = os.path.join(tmp, "packages")
    run(["cpack", "-G", "DEB", "-B", out], cwd=args.build)
    game = os.path.join(out, "quillreels_%s_amd64.deb" % args.version)
    server = os.path.join(out, "quillreels-server_%s_amd64.deb" % args.version)
    expect(os.path.isfile(game) and os.path.isfile(server), "cpack made %s" % os.listdir(out))

    game_root, server_root = os.path.join(tmp, "game-root"), os.path.join(tmp, "server-root")
    run(["dpkg", "-x", game, game_root])
    run(["dpkg", "-x", server, server_root])
    needed = package_dependencies(game, game_root)
    for library in ["libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-mixer-2.0-0",
                    "libcurl4", "libminizip1", "libtinyxml2-9", "libssl3", "zlib1g"]:
        expect(library in needed, "the game's package does not depend on %s" % library)
    needed = package_dependencies(server, server_root)
    for library in ["libsqlite3-0", "libhiredis0.14", "libssl3"]:
        expect(library in needed, "the server's package does not depend on %s" % library)
    expect(not os.path.exists(os.path.join(game_root, "usr/bin/quillreels-server")), "the server is in the game's package")
    expect(not os.path.exists(os.path.join(server_root, "usr/bin/quillreels")), "the game is in the server's package")
    scripts = run(["dpkg-deb", "-I", server])
    for script in ["postinst", "prerm", "postrm"]:
        expect(script in scripts, "the server's package has no %s" % script)
    # The unpacked server runs the tournament on the run bounds its package carries.
    expect(os.path.isfile(os.path.join(server_root, "usr/share/quillreels/server/MatchModeData.plist")),
           "the server's package has no Lucky Mode configuration")
    serve_and_check(os.path.join(server_root, "usr/bin/quillreels-server"),
                    os.path.join(server_root, "usr/share/quillreels/content"), tmp)

    # The unpacked game starts from the scratch root and draws the lobby.
    reference = os.path.join(tmp, "build-tree.png")
    screenshot(os.path.join(args.build, "bin", "quillreels"), reference, tmp)
    shot = os.path.join(tmp, "packaged.png")
    screenshot(os.path.join(game_root, "usr/bin/quillreels"), shot, tmp)
    check_lobby_picture(shot, reference)
    if shutil.which("systemd-analyze"):
        program = verify_unit(os.path.join(server_root, "usr/lib/systemd/system/quillreels-server.service"),
                              os.path.join(server_root, "usr/bin/quillreels-server"), tmp)
        expect(program == "/usr/bin/quillreels-server", "the packaged unit starts %s" % program)


CHECKS = {"layout": check_layout, "game": check_game, "server": check_server, "desktop": check_desktop,
          "unit": check_unit, "package": check_package}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    args.build = os.path.realpath(args.build)
    tmp = tempfile.mkdtemp(prefix="quillreels-install-")
    try:
        status = CHECKS[args.check](args, tmp)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if status == SKIP:
        return SKIP
    print("passed: %s" % args.check)
    return 0


if __name__ == "__main__":
    sys.exit(main())
