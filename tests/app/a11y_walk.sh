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
# The classroom walk's animated movie, one colour a frame.
"$build/tests/a11y_texts" --frames-movie "$work/frames.swf" >"$work/frames.json"

cat >"$work/inner.sh" <<EOI
#!/usr/bin/env bash
set -u
cd "$work"
# The window manager. Without it nothing is placed or maximised, and clicks land beside the
# windows. It gives up at once when it cannot reach the display ("Failed to open the display"),
# which happened while the X server was resetting after the accessibility bus's launcher had
# left it (hence -noreset below): it is started again until it answers. Waits (with a generous
# limit) for it and the accessibility bus.
openbox >>openbox.log 2>&1 &
wm=\$!
/usr/libexec/at-spi-bus-launcher --launch-immediately >bus.log 2>&1 &
ready=
for i in \$(seq 1 600); do
  if ! kill -0 "\$wm" 2>/dev/null; then
    openbox >>openbox.log 2>&1 &
    wm=\$!
  fi
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    && dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ -z "\$ready" ]; then
  echo "FAIL: no window manager or accessibility bus after 60 s"
  tail -n 20 openbox.log bus.log
  exit 1
fi
# The desktop's screen saver, played by a stand-in that records what the program asks of it.
/usr/bin/python3 "$here/fake_screensaver.py" "$work/screensaver.log" &
for i in \$(seq 1 600); do grep -q ready "$work/screensaver.log" 2>/dev/null && break; sleep 0.1; done
export A11Y_SCREENSAVER_LOG="$work/screensaver.log"
export A11Y_FRAMES_MOVIE="$work/frames.swf" A11Y_FRAMES_JSON="$work/frames.json"
status=0
for mode in ${A11Y_MODES:-walk first-run files classroom}; do
  /usr/bin/python3 "$here/a11y_walk.py" "$build/src/zandari" "$work/texts.json" "$build/demo_drive" "$work/program.log" \$mode \
    || { status=1; break; }
done
[ \$status -eq 0 ] || { echo "--- program output"; tail -n 60 "$work/program.log"; }
exit \$status
EOI
chmod +x "$work/inner.sh"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
unset QT_QPA_PLATFORM
timeout 600 xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' dbus-run-session -- "$work/inner.sh"
