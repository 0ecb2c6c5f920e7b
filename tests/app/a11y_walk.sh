#!/usr/bin/env bash
# The accessibility walk on a real display: starts Xvfb, a window manager, a session bus of its
# own and the accessibility bus, then lets a11y_walk.py drive the program through them.
#   a11y_walk.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run openbox dbus-run-session dbus-send xdotool xprop /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (./test.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' || { echo "missing: python3-pyatspi (./test.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/a11y_texts" >"$work/texts.json"

cat >"$work/inner.sh" <<EOI
#!/usr/bin/env bash
set -u
cd "$work"
openbox >openbox.log 2>&1 &
/usr/libexec/at-spi-bus-launcher --launch-immediately >bus.log 2>&1 &
# Wait (with a generous limit) for the window manager and the accessibility bus to answer.
for i in \$(seq 1 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    && dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 \
    && break
  sleep 0.1
done
# The desktop's screen saver, played by a stand-in that records what the program asks of it.
/usr/bin/python3 "$here/fake_screensaver.py" "$work/screensaver.log" &
for i in \$(seq 1 600); do grep -q ready "$work/screensaver.log" 2>/dev/null && break; sleep 0.1; done
export A11Y_SCREENSAVER_LOG="$work/screensaver.log"
status=0
for mode in walk first-run; do
  /usr/bin/python3 "$here/a11y_walk.py" "$build/src/zandari" "$work/texts.json" "$build/demo_drive" "$work/program.log" \$mode \
    || { status=1; break; }
done
[ \$status -eq 0 ] || { echo "--- program output"; tail -n 60 "$work/program.log"; }
exit \$status
EOI
chmod +x "$work/inner.sh"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
unset QT_QPA_PLATFORM
timeout 600 xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- "$work/inner.sh"
