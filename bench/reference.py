#!/usr/bin/env python3
"""The reference: Debian's Chromium, headless, playing the same SWF movies with the same Ruffle
build from a plain page served on the loopback interface, each at the size the program shows it
(the intro at --intro-stage, the lessons at --stage, in CSS pixels; 550x400 when not given).
Prints medians as JSON.

    reference.py --runs N --drive DIR --ruffle DIR [--intro-stage WxH] [--stage WxH] [--open-file]
                 [--still FILE=NAME ...]

With --open-file, each run starts the browser with a page that plays the first lesson only, as a
start of the program with that file does, and times its first frame.
With --still (one or more; FILE relative to the drive), each run starts the browser once per file
with a page that plays that file only, at --stage; once its first frame is shown and 3 s have
passed, the CPU of all the browser's processes over 10 s is the figure NAME. Nothing else is
measured then.
"""
import argparse
import functools
import http.server
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import quote

PAGE = """<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;background:#fff} ruffle-player{display:block}</style>
<script>window.RufflePlayer={config:{polyfills:false,splashScreen:false,unmuteOverlay:"hidden",
letterbox:"off",logLevel:"error",publicPath:"/ruffle/",warnOnUnsupportedContent:false}};</script>
<script>
// The first frame is counted as in the program's own page, by the same code (taken from it).
%(watch)s
</script>
<script src="/ruffle/ruffle.js"></script>
<script>
const lessons = %(lessons)s;
let player = null;
function show(url, size, done) {
  if (player) player.remove();
  player = window.RufflePlayer.newest().createPlayer();
  player.style.width = size[0] + "px";
  player.style.height = size[1] + "px";
  document.body.appendChild(player);
  const p = player, t0 = performance.now();
  p.addEventListener("loadeddata", () => {
    const metadata = p.ruffle().metadata;
    window.zandariDrawing.whenDrawnIn(p.shadowRoot, metadata && metadata.backgroundColor, () => done(performance.now() - t0));
  });
  p.ruffle().load(url);
}
function later(ms, f) { setTimeout(f, ms); }
window.addEventListener("load", () => {
  if (%(openFile)s) {
    // Started with one file: the browser's start to that file's first frame, and nothing else.
    show(lessons[0], %(stage)s, () => {
      console.log("REF file-frame 0");
      console.log("REF settled 0");
      // What is showing, for the log: the player's size on the page and the movie's own.
      const box = player.getBoundingClientRect(), metadata = player.ruffle().metadata || {};
      console.log("REF showing player " + Math.round(box.width) + "x" + Math.round(box.height) + " movie " +
                  metadata.width + "x" + metadata.height + " frames " + metadata.numFrames + " " + lessons[0]);
    });
    return;
  }
  show("%(intro)s", %(introStage)s, () => {
    console.log("REF intro-frame 0");
    later(2300, () => show(lessons[0], %(stage)s, (ms) => {
      console.log("REF first-click-ms " + ms);
      let i = 1;
      const next = () => {
        if (i >= lessons.length) { console.log("REF settled 0"); return; }
        later(400, () => show(lessons[i++], %(stage)s, (ms) => { console.log("REF click-ms " + ms); next(); }));
      };
      next();
    }));
  });
});
</script></head><body></body></html>
"""


def size(text):
    """"WxH" as [W, H]."""
    w, h = text.lower().split("x")
    return [int(w), int(h)]


def first_frame_watch():
    """The program's page's watch for a movie's first frame (window.zandariDrawing)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "player", "page", "firstframe.js")
    with open(path, encoding="utf-8") as f:
        page = f.read()
    start = page.index("window.zandariDrawing = (function () {")
    end = page.index("})();", start) + len("})();")
    return page[start:end]


def tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                line = f.read()
        except OSError:
            continue
        ppid = int(line[line.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    out = [root]
    for pid in out:
        out.extend(children.get(pid, []))
    return out


def pss_mb(root):
    total = 0
    for pid in tree(root):
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0


def cpu_seconds(root):
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0.0
    for pid in tree(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                line = f.read()
        except OSError:
            continue
        fields = line[line.rindex(")") + 2:].split()
        total += (int(fields[11]) + int(fields[12])) / ticks
    return total


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".swf": "application/x-shockwave-flash",
                             ".js": "text/javascript"})

    def log_message(self, *args):
        pass


def drain(stream):
    """Reads a browser's log to its end, passing on what the page says is showing."""
    for line in stream:
        if '"REF showing ' in line:
            print("reference: " + line[line.index('"REF showing ') + 5:].split('"')[0], file=sys.stderr)


def one_run(chromium, site, port, window, open_file=False, page="ref.html", still=None):
    """One start of the browser with the given page. With still (a figure's name), the page plays
    one file: once its first frame is shown, 3 s later, the CPU over 10 s is that figure, alone."""
    profile = tempfile.mkdtemp(prefix="ref-profile-")
    cmd = [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-quic", "--autoplay-policy=no-user-gesture-required", "--window-size=%d,%d" % window,
           "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
           "http://127.0.0.1:%d/%s" % (port, page)]
    figures = {}
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    pattern = re.compile(r'"REF (\S+) ([\d.]+)"')
    clicks = []
    try:
        deadline = time.monotonic() + 120
        for line in proc.stderr:
            m = pattern.search(line)
            if not m:
                if time.monotonic() > deadline:
                    break
                continue
            name, value = m.group(1), float(m.group(2))
            if name == "intro-frame":
                figures["start-to-intro-frame-ms"] = (time.monotonic() - start) * 1000
            elif name == "file-frame":
                if still:
                    figures["shown"] = True
                    break
                figures["open-file-ms"] = (time.monotonic() - start) * 1000
            elif name == "click-ms":
                clicks.append(value)
            elif name == "settled":
                break
            else:
                figures[name] = value
        if still:
            if not figures.get("shown"):
                print("reference: %s: no first frame" % still, file=sys.stderr)
                return {still: -1}
            # The browser's log is read on while it is measured, so that a full pipe never holds it up.
            threading.Thread(target=drain, args=(proc.stderr,), daemon=True).start()
            time.sleep(3)
            before = cpu_seconds(proc.pid)
            time.sleep(10)
            return {still: cpu_seconds(proc.pid) - before}
        if open_file:
            return figures
        figures["click-ms"] = statistics.median(clicks) if clicks else -1
        time.sleep(3)
        figures["pss-mb"] = pss_mb(proc.pid)
        before = cpu_seconds(proc.pid)
        time.sleep(10)
        figures["cpu-10s"] = cpu_seconds(proc.pid) - before
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(profile, ignore_errors=True)
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--drive", required=True)
    ap.add_argument("--ruffle", required=True)
    ap.add_argument("--intro-stage", default="550x400", type=size)
    ap.add_argument("--stage", default="550x400", type=size)
    ap.add_argument("--open-file", action="store_true",
                    help="start the browser with the first lesson only, and time its first frame")
    ap.add_argument("--still", action="append", default=[], metavar="FILE=NAME",
                    help="start the browser with FILE (relative to the drive) only, and give its CPU over "
                         "10 s, once shown, as NAME (may be repeated: one start per file)")
    args = ap.parse_args()
    stills = []
    for item in args.still:
        file, sep, name = item.rpartition("=")
        if not sep or not file or not name:
            ap.error("--still wants FILE=NAME, not %r" % item)
        stills.append((file, name))
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        sys.exit("chromium not found")

    site = tempfile.mkdtemp(prefix="ref-site-")
    os.symlink(os.path.abspath(args.ruffle), os.path.join(site, "ruffle"))
    os.symlink(os.path.abspath(args.drive), os.path.join(site, "c"))
    # The intro, then the lessons in the order the program's benchmark clicks them.
    with open(os.path.join(args.drive, "order.txt"), encoding="utf-8") as f:
        movies = ["/c/" + "/".join(map(quote, line.strip().split("/"))) for line in f if line.strip()]
    with open(os.path.join(site, "ref.html"), "w", encoding="utf-8") as f:
        f.write(PAGE % {"lessons": json.dumps(movies[1:]), "intro": movies[0], "watch": first_frame_watch(),
                        "openFile": "true" if args.open_file else "false",
                        "introStage": json.dumps(args.intro_stage), "stage": json.dumps(args.stage)})
    # A page per still file, playing that file alone as a start with it does.
    for n, (file, _) in enumerate(stills):
        with open(os.path.join(site, "still-%d.html" % n), "w", encoding="utf-8") as f:
            f.write(PAGE % {"lessons": json.dumps(["/c/" + "/".join(map(quote, file.strip("/").split("/")))]),
                            "intro": movies[0], "watch": first_frame_watch(), "openFile": "true",
                            "introStage": json.dumps(args.intro_stage), "stage": json.dumps(args.stage)})
    # A window that holds the larger player whole.
    window = (max(800, args.intro_stage[0], args.stage[0]), max(600, args.intro_stage[1], args.stage[1]))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    runs = []
    for i in range(args.runs):
        if stills:
            figures = {}
            for n, (_, name) in enumerate(stills):
                figures.update(one_run(chromium, site, server.server_address[1], window, page="still-%d.html" % n,
                                       still=name))
            runs.append(figures)
        else:
            runs.append(one_run(chromium, site, server.server_address[1], window, args.open_file))
        print("reference run %d of %d done" % (i + 1, args.runs), file=sys.stderr)
    server.shutdown()
    shutil.rmtree(site, ignore_errors=True)
    keys = sorted({k for r in runs for k in r})
    out = {k: statistics.median([r[k] for r in runs if k in r]) for k in keys}
    out["runs"] = args.runs
    print(json.dumps(out, indent=4))


if __name__ == "__main__":
    main()
