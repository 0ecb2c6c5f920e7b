#!/usr/bin/python3
# Drives the real program as a screen-reader user would, through the accessibility bus (AT-SPI),
# and walks its whole accessible tree after every step: the program must stay alive, and every
# window title, menu entry, button and label must be heard with its exact text.
#   a11y_walk.py PROGRAM TEXTS_JSON DRIVE_C LOG [walk|first-run|files|classroom]
# "first-run": a first start with an empty home asks where the collection is; the demo course
# chosen there plays, and the next start goes straight to it.
# "files": with an empty home and no collection, a file given on the command line plays at once;
# later starts with files hand them to the running program and end; a folder with a GBK-named
# file lists its entries in Chinese and in natural order; a click plays; a file that is no movie
# gets its message.
# "classroom": a teacher's tools on an animated movie ($A11Y_FRAMES_MOVIE, its frames' colours in
# $A11Y_FRAMES_JSON): Ctrl+P holds the frame and moves on again; in full screen the bar comes up at
# the bottom edge with its buttons by name; 暂停 turns into 继续; 前进一帧 shows exactly the next
# frame and holds it; Ctrl+D and a drag leave a red stroke, 清除笔迹 takes it away; Ctrl+S writes a
# PNG into the Pictures folder.
# Runs inside an X display with a window manager and the accessibility bus (see a11y_walk.sh).
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

program, texts_path, drive, log_path = sys.argv[1:5]
T = json.load(open(texts_path, encoding="utf-8"))
LIMIT = 90  # seconds any one condition may take to come true
SCREEN = (1280, 1024)  # the display's size (a11y_walk.sh starts it so)
CHAPTER = "shuxue032"
LESSON_LIST = T["chapters"][CHAPTER]["window"]
LIST_TITLE = T["chapters"][CHAPTER]["title"]
LABELS = T["lessons"][LESSON_LIST]
FRAME_ROLES = {"frame", "window", "internal frame", "dialog", "filler"}
MENU_ROLES = {"menu", "menu item", "popup menu", "check menu item"}

mode = sys.argv[5] if len(sys.argv) > 5 else "walk"
base_env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
log = open(log_path, "w")
proc = None
steps = 0


def start(env, *args):
    global proc
    proc = subprocess.Popen([program, *args], env=env, stdout=log, stderr=subprocess.STDOUT)


def finish(ok, message):
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    print(("ok: " if ok else "FAIL: ") + message, flush=True)
    sys.exit(0 if ok else 1)


def check(condition, message):
    if not condition:
        finish(False, message)


def alive():
    check(proc.poll() is None, f"the program died (status {proc.poll()}) at step {steps}; see {log_path}")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            a = desktop.getChildAtIndex(i)
            if a is not None and a.get_process_id() == proc.pid:
                return a
        except Exception:
            pass
    return None


def walk(acc, depth=0):
    """Every node under acc, as (role, name, node); fails on a node that cannot be read."""
    nodes = [(acc.getRoleName(), acc.name, acc)]
    if depth < 60:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                nodes.extend(walk(child, depth + 1))
    return nodes


def snapshot():
    alive()
    app = application()
    if app is None:
        return None
    try:
        return walk(app)
    except Exception:
        return None  # the tree changed under the walk: walk again


def wait_for(what, predicate, limit=LIMIT, or_else=None):
    """Walks the whole tree until predicate(nodes) holds; the program must live throughout.
    When the time runs out, returns or_else's answer if it is given, else fails the walk."""
    deadline = time.monotonic() + limit
    last = None
    while time.monotonic() < deadline:
        nodes = snapshot()
        if nodes is not None:
            last = nodes
            if predicate(nodes):
                return nodes
        time.sleep(0.25)
    alive()
    if or_else:
        return or_else()
    seen = sorted({(r, n) for r, n, _ in last}) if last else "no tree"
    finish(False, f"step {steps}: timed out waiting for {what}; heard: {seen}")


def names(nodes, roles):
    return [n for r, n, _ in nodes if r in roles]


def find(nodes, roles, name):
    for r, n, acc in nodes:
        if r in roles and n == name:
            return acc
    return None


def has_all(nodes, roles, wanted):
    heard = names(nodes, roles)
    return all(heard.count(w) >= wanted.count(w) for w in set(wanted))


def movie_named(name):
    return lambda nodes: any(n == name for _, n, _ in nodes)


def main_window_heard(nodes):
    # A maximised child window's caption joins the main window's title ("main - [child]").
    main = T["mainCaption"]
    titled = any(n == main or n.startswith(main + " - [") for n in names(nodes, FRAME_ROLES))
    return titled and has_all(nodes, MENU_ROLES, T["menuItems"])


def list_heard(nodes):
    return find(nodes, FRAME_ROLES, LIST_TITLE) is not None and has_all(nodes, {"label"}, LABELS)


def step(title):
    global steps
    steps += 1
    print(f"step {steps}: {title}", flush=True)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def settled(acc):
    """The node's place on screen once it has stopped moving (a new window is placed a moment
    after it is shown)."""
    deadline = time.monotonic() + LIMIT
    last = None
    while time.monotonic() < deadline:
        alive()
        e = extents(acc)
        now = (e.x, e.y, e.width, e.height)
        if now == last and e.width > 0 and e.height > 0:
            return e
        last = now
        time.sleep(0.3)
    finish(False, f"step {steps}: {acc.name!r} never settled on screen")


def click_at(x, y):
    xdotool("mousemove", "--sync", str(x), str(y), "click", "1")


def click(acc):
    e = settled(acc)
    click_at(e.x + e.width // 2, e.y + e.height // 2)


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "Toggle"):
            action.doAction(i)
            return
    action.doAction(0)


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def screensaver_calls():
    """What the program asked of the desktop's screen saver so far (see fake_screensaver.py)."""
    path = os.environ.get("A11Y_SCREENSAVER_LOG")
    if not path or not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.split() for line in f if line.strip() and line.strip() != "ready"]


def screen_kept_awake(inhibits, releases):
    """Waits until the program has asked `inhibits` times and released `releases` times; the
    reason it gives is the lesson playing."""
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        calls = screensaver_calls()
        asked = [c for c in calls if c[0] == "Inhibit"]
        given = [c for c in calls if c[0] == "UnInhibit"]
        check(len(asked) <= inhibits and len(given) <= releases, f"step {steps}: screen saver calls {calls}")
        if len(asked) == inhibits and len(given) == releases:
            check(all(c[1:3] == ["zandari", "正在播放课件"] for c in asked), f"step {steps}: {asked}")
            check([c[1] for c in given] == [c[3] for c in asked[:releases]], f"step {steps}: {calls}")
            return
        time.sleep(0.25)
    finish(False, f"step {steps}: expected {inhibits} inhibitions and {releases} releases, saw {screensaver_calls()}")


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"  # a zombie has ended
    except OSError:
        return False


def open_chapter():
    nodes = wait_for("the chapter's menu entry", lambda ns: find(ns, MENU_ROLES, LIST_TITLE) is not None)
    press(find(nodes, MENU_ROLES, LIST_TITLE))
    return wait_for(f"the lesson list {LIST_TITLE!r} with its {len(LABELS)} labels", list_heard)


def screen_colours(e):
    """The distinct colours on screen inside the extents e (sampled every 4 pixels)."""
    ppm = subprocess.run(["import", "-window", "root", "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # P6, width, height, maximum value
        while ppm[pos:pos + 1].isspace():
            pos += 1
        if ppm[pos:pos + 1] == b"#":
            pos = ppm.index(b"\n", pos)
            continue
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    width, pixels = int(fields[1]), ppm[pos + 1:]
    colours = set()
    for y in range(max(e.y, 0), e.y + e.height, 4):
        for x in range(max(e.x, 0), e.x + e.width, 4):
            i = (y * width + x) * 3
            colours.add(pixels[i:i + 3])
    return colours


def drawn(name, keep=3.0):
    """Waits until the movie control named `name` shows a picture, not a blank stage, and
    still shows one `keep` seconds later (a stage whose engine has stopped turns blank once
    the control is placed over its window)."""
    deadline = time.monotonic() + LIMIT
    count, since, history = 0, None, []
    while time.monotonic() < deadline:
        nodes = snapshot()
        control = next((acc for _, n, acc in nodes or [] if n == name), None)
        count = len(screen_colours(extents(control))) if control is not None else 0
        history.append(count)
        if count > 16:
            since = since or time.monotonic()
            if time.monotonic() - since >= keep:
                return
        else:
            since = None
        time.sleep(0.5)
    shot = os.path.join(tempfile.gettempdir(), f"a11y-walk-{os.getpid()}-not-shown.png")
    subprocess.run(["import", "-window", "root", shot], check=False)
    finish(False, f"step {steps}: the movie {name!r} is not shown on screen ({count} colours; the screen: {shot}; "
                  f"colours seen: {history})")


def play_lesson(label, movie_name):
    nodes = open_chapter()
    click(find(nodes, {"label"}, label))
    playing = (lambda ns: movie_named(movie_name)(ns)
               and find(ns, FRAME_ROLES, T["playerCaption"]) is not None
               and main_window_heard(ns))

    def click_again(tries=3):
        # On a loaded machine the list can still be moving into place when the pointer clicks
        # where it was seen: nothing was clicked. The label is looked up where it is now and
        # clicked again, every 20 s a few times, then the walk waits as for any other step.
        print(f"no player window 20 s after the click on {label!r}: clicking it again", flush=True)
        # Where things were when the click was lost, for whoever reads a failed run.
        for r, n, acc in snapshot() or []:
            if r in FRAME_ROLES or (r == "label" and n == label):
                try:
                    e = extents(acc)
                    print(f"  {r} {n!r} at {e.x},{e.y} size {e.width}x{e.height}", flush=True)
                except Exception:
                    pass
        subprocess.run(["xdotool", "getmouselocation"])
        again = wait_for(f"the label {label!r}", lambda ns: find(ns, {"label"}, label) is not None)
        click(find(again, {"label"}, label))
        if tries > 1:
            return wait_for(f"the player window playing {movie_name!r}", playing, limit=20,
                            or_else=lambda: click_again(tries - 1))
        return wait_for(f"the player window playing {movie_name!r}", playing)

    nodes = wait_for(f"the player window playing {movie_name!r}", playing, limit=20, or_else=click_again)
    drawn(movie_name)
    return nodes


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def close_child(title):
    """Clicks the close box of a child window: at the right end of the menu bar while the window
    is maximised (its caption then joins the main window's title), else in its own title bar."""
    nodes = wait_for(f"the window {title!r}", lambda ns: find(ns, FRAME_ROLES, title) is not None)
    maximised = any(n.endswith(f" - [{title}]") for n in names(nodes, FRAME_ROLES))
    if maximised:
        bar = settled(next(acc for r, _, acc in nodes if r == "menu bar"))
        click_at(bar.x + bar.width - 9, bar.y + bar.height // 2)
    else:
        frame = settled(find(nodes, FRAME_ROLES, title))
        click_at(frame.x + frame.width - 12, frame.y + 11)
    wait_for(f"the window {title!r} to close", lambda ns: find(ns, FRAME_ROLES, title) is None)


def walk_the_program():
    start(dict(base_env, ZANDARI_DRIVE_C=drive))
    step("intro shown")
    nodes = wait_for("the intro window and its 进入 button",
                     lambda ns: find(ns, {"push button"}, "进入") is not None
                     and find(ns, FRAME_ROLES, T["introCaption"]) is not None)

    step("进入")
    press(find(nodes, {"push button"}, "进入"))
    wait_for("the main window with every menu entry and no intro",
             lambda ns: main_window_heard(ns) and find(ns, {"push button"}, "进入") is None)
    menu_bar = [n for r, n, _ in wait_for("the menu bar", main_window_heard) if r in MENU_ROLES]
    check(all(t in menu_bar for t in T["menuBar"]), f"menu bar entries missing: {T['menuBar']} vs {menu_bar}")

    step(f"chapter {LIST_TITLE} opened from the menu")
    open_chapter()

    step("a lesson clicked: the player window opens")
    play_lesson("→ 角的度量", "角的度量")
    screen_kept_awake(1, 0)

    step("a second lesson")
    play_lesson("→ 角的比较", "角的比较")
    screen_kept_awake(1, 0)

    step("F11: the lesson on the whole screen")
    xdotool("key", "F11")
    full_screen = lambda name: lambda ns: any(
        n == name and (e := extents(acc)).width == SCREEN[0] and e.height == SCREEN[1] for _, n, acc in ns)
    wait_for("the movie over the whole screen", full_screen("角的比较"))
    drawn("角的比较")

    step("Shift+F7 in full screen: the instructions")
    xdotool("key", "--clearmodifiers", "shift+F7")
    wait_for("the instructions movie, still on the whole screen", full_screen("ke02.swf"))
    drawn("ke02.swf")

    step("Esc: back in the window")
    xdotool("key", "Escape")
    wait_for("the instructions movie back in the main window",
             lambda ns: movie_named("ke02.swf")(ns) and main_window_heard(ns) and not full_screen("ke02.swf")(ns))
    drawn("ke02.swf")

    step("Shift+F8: the game")
    xdotool("key", "--clearmodifiers", "shift+F8")
    wait_for("the game movie", lambda ns: movie_named("yx.swf")(ns) and main_window_heard(ns))

    step("the player window closed")
    close_child(T["playerCaption"])
    wait_for("the main window and the lesson list", lambda ns: main_window_heard(ns) and list_heard(ns))
    screen_kept_awake(1, 1)

    step("a lesson played again: a new player window")
    play_lesson("→ 角的度量", "角的度量")
    screen_kept_awake(2, 1)

    step("the lesson list closed")
    open_chapter()  # brings the list to the front
    close_child(LIST_TITLE)

    step("the lesson list reopened")
    open_chapter()

    step("the main window closed")
    engines = descendants(proc.pid)
    check(engines, "no engine process was running under the program")
    xdotool("key", "--clearmodifiers", "alt+F4")
    try:
        status = proc.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        finish(False, "the program did not end after its main window was closed")
    check(status == 0, f"the program ended with status {status}; see {log_path}")


    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline and any(running(p) for p in engines):
        time.sleep(0.25)
    left = [p for p in engines if running(p)]
    check(not left, f"engine processes left behind: {left}")
    screen_kept_awake(2, 2)
    finish(True, f"{steps} steps, the program alive after each, ended with status 0, no engine process left")


def first_run():
    home = tempfile.mkdtemp()
    env = dict(base_env, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               USER="zandari-first-run")
    env.pop("ZANDARI_DRIVE_C", None)
    buttons = ["选择文件夹…", "使用演示课件", "退出"]

    step("first start with an empty home: the chooser asks where the lessons are")
    start(env)
    nodes = wait_for("the chooser and its three buttons",
                     lambda ns: find(ns, FRAME_ROLES, "选择课件位置") is not None
                     and all(find(ns, {"push button"}, b) is not None for b in buttons))
    check(find(nodes, {"push button"}, "进入") is None, "the intro opened before the chooser was answered")
    press(find(nodes, {"push button"}, "使用演示课件"))

    step("the demo course's intro plays")
    wait_for("the intro playing the demo's intro movie",
             lambda ns: find(ns, {"push button"}, "进入") is not None and movie_named("ke01.swf")(ns))
    drawn("ke01.swf")
    proc.terminate()
    proc.wait(timeout=LIMIT)

    step("the next start goes straight to the demo")
    start(env)
    nodes = wait_for("the intro", lambda ns: find(ns, {"push button"}, "进入") is not None)
    check(find(nodes, FRAME_ROLES, "选择课件位置") is None, "the chooser asked again")
    wait_for("the demo's intro movie", movie_named("ke01.swf"))
    proc.terminate()
    proc.wait(timeout=LIMIT)
    finish(True, f"{steps} steps: asked once, the demo played, remembered for the next start")


def programs_running():
    """The processes running the program (the command becomes the program, zandari-main beside
    it; its engine processes run another executable)."""
    found = []
    itself = os.path.join(os.path.dirname(os.path.realpath(program)), "zandari-main")
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath(f"/proc/{entry}/exe") == itself and running(int(entry)):
                    found.append(int(entry))
            except OSError:
                pass
    return found


def new_user(user):
    """An empty home, a runtime folder of its own and no collection: a teacher's first start."""
    home = tempfile.mkdtemp()
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = dict(base_env, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_RUNTIME_DIR=runtime, USER=user)
    env.pop("ZANDARI_DRIVE_C", None)
    return home, env


def open_files():
    home, env = new_user("zandari-files")
    lessons = os.path.join(drive, "Program Files", "Microsoft Office", "Office", "Startup", "sx11", "qs", "03")
    movies = sorted(f for f in os.listdir(lessons) if f.lower().endswith(".swf"))
    folder = os.path.join(home, "课件").encode()
    os.makedirs(folder)
    gbk = lambda text: text.encode("gbk")
    copy = lambda source, target: open(target, "wb").write(open(os.path.join(lessons, source), "rb").read())
    copy(movies[0], folder + b"/" + gbk("第2课") + b".swf")         # as unpacked from a Windows archive
    copy(movies[1], folder + "/第10课.swf".encode())
    os.makedirs(folder + b"/" + gbk("第一章"))
    copy(movies[2], folder + b"/" + gbk("第一章") + b"/a.swf")
    not_a_movie = os.path.join(home, "说明.swf")
    open(not_a_movie, "w").write("This is no movie.")
    playing = lambda name, caption: lambda ns: (movie_named(name)(ns) and main_window_heard(ns)
                                                and find(ns, FRAME_ROLES, caption) is not None)

    def hand_over(*args):
        started = time.monotonic()
        try:
            second = subprocess.run([program, *args], env=env, stdout=log, stderr=subprocess.STDOUT, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            finish(False, f"step {steps}: a second start with {args} did not end")
        check(second.returncode == 0, f"step {steps}: the second start ended with status {second.returncode}")
        check(time.monotonic() - started < 10, f"step {steps}: the second start took {time.monotonic() - started:.1f} s")

    step("a file on the command line, an empty home, no collection: it plays at once")
    start(env, (folder + "/第10课.swf".encode()).decode())
    nodes = wait_for("the player window playing 第10课.swf", playing("第10课.swf", "第10课"))
    check(find(nodes, {"push button"}, "进入") is None, "the intro opened for a file")
    check(find(nodes, FRAME_ROLES, "选择课件位置") is None, "the collection chooser asked for a file")
    drawn("第10课.swf")

    step("a second start with another file: it ends, and the running program plays the file")
    hand_over(folder + b"/" + gbk("第一章") + b"/a.swf")
    wait_for("the player window playing a.swf", playing("a.swf", "a"))
    drawn("a.swf")
    check(programs_running() == [proc.pid], f"program processes: {programs_running()}, expected [{proc.pid}]")

    step("a folder handed over: its list in Chinese and in natural order")
    hand_over(folder)
    wanted = ["→ 第一章（文件夹）", "→ 第2课", "→ 第10课"]
    nodes = wait_for("the list window 课件 and its entries",
                     lambda ns: find(ns, FRAME_ROLES, "课件") is not None and has_all(ns, {"label"}, wanted))
    heard = [n for n in names(nodes, {"label"}) if n in wanted]
    check(heard == wanted, f"the list's entries in the order {heard}, expected {wanted}")

    step("a click on a GBK-named movie plays it")
    click(find(nodes, {"label"}, "→ 第2课"))
    wait_for("the player window playing 第2课.swf", playing("第2课.swf", "第2课"))
    drawn("第2课.swf")

    step("a file that is no movie: its message, and the program lives")
    hand_over(not_a_movie)
    wait_for("the message for 说明.swf",
             lambda ns: any("这不是Flash动画文件" in n and not_a_movie in n for _, n, _ in ns))
    alive()
    proc.terminate()
    proc.wait(timeout=LIMIT)
    finish(True, f"{steps} steps: a file played at once, files handed over to one program, a Chinese list, a message")


def colour_at(x, y):
    """The colour of one pixel of the screen."""
    ppm = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True).stdout
    return tuple(ppm[-3:])


def near(a, b, tolerance=30):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def classroom():
    home, env = new_user("zandari-classroom")
    frames = [tuple(c) for c in json.load(open(os.environ["A11Y_FRAMES_JSON"]))["frames"]]
    movie = os.environ["A11Y_FRAMES_MOVIE"]
    name = os.path.basename(movie)

    def frame_at(x, y):
        c = colour_at(x, y)
        return next((i for i, f in enumerate(frames) if near(c, f)), None)

    def holds(x, y, frame, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if frame_at(x, y) != frame:
                return False
            time.sleep(0.2)
        return True

    def moves_on(x, y, frame):
        end = time.monotonic() + 10
        while time.monotonic() < end:
            now = frame_at(x, y)
            if now is not None and now != frame:
                return True
            time.sleep(0.2)
        return False

    step("the animated movie plays")
    start(env, movie)
    nodes = wait_for(f"the player window playing {name}", lambda ns: movie_named(name)(ns) and main_window_heard(ns))
    drawn(name)
    control = settled(next(acc for _, n, acc in nodes if n == name))
    cx, cy = control.x + control.width // 2, control.y + control.height // 2
    click_at(cx, cy)  # the keyboard in the movie

    step("Ctrl+P holds the frame, again moves on")
    xdotool("key", "--clearmodifiers", "ctrl+p")
    time.sleep(0.6)
    held = frame_at(cx, cy)
    check(held is not None, f"step {steps}: no frame of the movie at the middle ({colour_at(cx, cy)})")
    check(holds(cx, cy, held, 2.5), f"step {steps}: the frame did not hold while paused")
    xdotool("key", "--clearmodifiers", "ctrl+p")
    check(moves_on(cx, cy, held), f"step {steps}: the movie did not move on after the second Ctrl+P")

    step("F11, the pointer to the bottom: the bar and its buttons")
    xdotool("key", "F11")
    wait_for("the movie over the whole screen", lambda ns: any(
        n == name and (e := extents(acc)).width == SCREEN[0] and e.height == SCREEN[1] for _, n, acc in ns))
    buttons = ["暂停", "回到开头", "后退一帧", "前进一帧", "放大", "缩小", "适合屏幕", "画笔", "荧光笔", "橡皮", "清除笔迹",
               "保存画面", "退出全屏"]
    # The tools that stay on (画笔, 荧光笔, 橡皮) are toggle buttons: heard as check boxes.
    BUTTON_ROLES = {"push button", "check box", "toggle button"}
    bar = lambda ns: all(find(ns, BUTTON_ROLES, b) is not None for b in buttons)
    xdotool("mousemove", "--sync", str(SCREEN[0] // 2), str(SCREEN[1] // 3))
    xdotool("mousemove", "--sync", str(SCREEN[0] // 2), str(SCREEN[1] - 1))
    nodes = wait_for("the bar's buttons", bar)
    sx, sy = SCREEN[0] // 2, SCREEN[1] // 4

    step("暂停 turns into 继续; 前进一帧 shows exactly the next frame and holds it")
    press(find(nodes, {"push button"}, "暂停"))
    nodes = wait_for("the button 继续", lambda ns: find(ns, {"push button"}, "继续") is not None)
    time.sleep(0.6)
    held = frame_at(sx, sy)
    check(held is not None and holds(sx, sy, held, 1.5), f"step {steps}: the paused frame did not hold")
    if held == len(frames) - 1:
        # Forward from the last frame stays there (as in Flash Player): one back first.
        press(find(nodes, {"push button"}, "后退一帧"))
        held -= 1
        end = time.monotonic() + 10
        while time.monotonic() < end and frame_at(sx, sy) != held:
            time.sleep(0.2)
    press(find(nodes, {"push button"}, "前进一帧"))
    wanted = held + 1
    end = time.monotonic() + 10
    while time.monotonic() < end and frame_at(sx, sy) != wanted:
        time.sleep(0.2)
    check(frame_at(sx, sy) == wanted, f"step {steps}: after 前进一帧 frame {frame_at(sx, sy)}, expected {wanted}")
    check(holds(sx, sy, wanted, 2), f"step {steps}: the stepped frame did not hold")

    step("Ctrl+D and a drag: a red stroke")
    xdotool("key", "--clearmodifiers", "ctrl+d")
    y = SCREEN[1] // 3
    xdotool("mousemove", "--sync", str(SCREEN[0] // 4), str(y), "mousedown", "1")
    for x in range(SCREEN[0] // 4, SCREEN[0] * 3 // 4, 40):
        xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("mouseup", "1")
    end = time.monotonic() + 10
    while time.monotonic() < end and colour_at(SCREEN[0] // 2, y) != (255, 0, 0):
        time.sleep(0.2)
    check(colour_at(SCREEN[0] // 2, y) == (255, 0, 0), f"step {steps}: no red stroke ({colour_at(SCREEN[0] // 2, y)})")

    step("清除笔迹 takes it away")
    xdotool("mousemove", "--sync", str(SCREEN[0] // 2), str(SCREEN[1] - 1))
    nodes = wait_for("the bar's 清除笔迹", lambda ns: find(ns, {"push button"}, "清除笔迹") is not None)
    press(find(nodes, {"push button"}, "清除笔迹"))
    end = time.monotonic() + 10
    while time.monotonic() < end and colour_at(SCREEN[0] // 2, y) == (255, 0, 0):
        time.sleep(0.2)
    check(frame_at(SCREEN[0] // 2, y) is not None, f"step {steps}: the stroke is still there ({colour_at(SCREEN[0] // 2, y)})")

    step("Ctrl+S writes the picture")
    xdotool("key", "Escape")  # the pen away first
    xdotool("key", "--clearmodifiers", "ctrl+s")
    folder = os.path.join(home, "Pictures", "初中数学Zandari")
    end = time.monotonic() + LIMIT
    while time.monotonic() < end and not (os.path.isdir(folder) and any(f.endswith(".png") for f in os.listdir(folder))):
        alive()
        time.sleep(0.25)
    pictures = [f for f in os.listdir(folder) if f.endswith(".png")] if os.path.isdir(folder) else []
    check(len(pictures) == 1 and pictures[0].startswith("frames "), f"step {steps}: pictures {pictures} in {folder}")
    check(open(os.path.join(folder, pictures[0]), "rb").read(8) == b"\x89PNG\r\n\x1a\n", f"step {steps}: not a PNG")
    alive()
    proc.terminate()
    proc.wait(timeout=LIMIT)
    finish(True, f"{steps} steps: pause, full-screen bar, a step, a stroke cleared, a picture saved")


try:
    {"first-run": first_run, "files": open_files, "classroom": classroom}.get(mode, walk_the_program)()
except SystemExit:
    raise
except Exception as e:
    finish(False, f"step {steps}: {type(e).__name__}: {e}")
