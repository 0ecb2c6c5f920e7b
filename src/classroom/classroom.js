// Teaching with a lesson: pause and resume, back to the first frame, one frame back or forward,
// and drawing over the stage (pen, highlighter, eraser). The program's keys and buttons call
// window.zandariClassroom; it tells the program what changed through console lines
// "zandari:classroom:<state>" (state: paused 0|1, tool name).
//
// The emulator's page API can pause and resume the whole player (timeline, scripts' timers and
// sound) but has no call for the timeline itself. Its own context menu has Flash Player's
// entries for that (Rewind, Forward, Back, Play), run through the player's instance, which the
// page API keeps to itself: it is found by asking the page API for it once while looking at what
// the lookup of its private field returns.
window.zandariClassroom = (function () {
    "use strict";
    let element = null;
    let innerPlayer = null;
    let paused = false;
    let tool = "";
    let colour = "rgb(255, 0, 0)";
    // Strokes in the stage's own pixels: {kind, colour, width, points: [[x, y], …]}.
    let strokes = [];
    let current = null;
    let ink = null;
    // Zoom: the player element is made larger (the emulator draws at its size: lines and text
    // stay sharp) and moved so that the part wanted is in view.
    const Zooms = [1, 1.25, 1.5, 2, 2.5, 3, 4];
    let zoom = 1, panX = 0, panY = 0;
    let panning = null;

    function say(state) {
        console.log("zandari:classroom:" + state);
    }

    // The player's own object behind the page API: the one private value the API reads for
    // this element.
    function inner() {
        if (innerPlayer && innerPlayer.instance) return innerPlayer;
        if (!element || typeof element.ruffle !== "function") return null;
        const get = WeakMap.prototype.get;
        let found = null;
        WeakMap.prototype.get = function (key) {
            const value = get.call(this, key);
            if (key === element && value && typeof value === "object" && "instance" in value) found = value;
            return value;
        };
        try {
            element.ruffle();
        } finally {
            WeakMap.prototype.get = get;
        }
        innerPlayer = found;
        return found;
    }

    function instance() {
        const player = inner();
        return player && player.instance ? player.instance : null;
    }

    // The entry of the emulator's context menu with one of these captions, run; false when the
    // movie has no such entry (a movie of one frame, or an ActionScript 3 movie).
    function runEntry(captions) {
        const handle = instance();
        if (!handle) return false;
        let items;
        try {
            items = handle.prepare_context_menu();
        } catch (e) {
            return false;
        }
        for (let i = 0; i < items.length; i++) {
            if (captions.indexOf(items[i].caption) >= 0 && items[i].enabled !== false) {
                handle.run_context_menu_callback(i);
                return true;
            }
        }
        return false;
    }

    function entryChecked(captions) {
        const handle = instance();
        if (!handle) return null;
        try {
            for (const item of handle.prepare_context_menu())
                if (captions.indexOf(item.caption) >= 0) return !!item.checked;
        } catch (e) {
            return null;
        }
        return null;
    }

    const Play = ["Play", "播放"], Rewind = ["Rewind", "后退", "倒带"], Forward = ["Forward", "前进"],
        Back = ["Back", "后退一帧", "返回"];

    function setPaused(now) {
        const handle = instance();
        if (!handle) return false;
        if (now) handle.pause(); else handle.play();
        if (paused !== now) {
            paused = now;
            say("paused " + (now ? 1 : 0));
        }
        return true;
    }

    // The stage's place in the player element, for the movie's scale mode (the stage is centred).
    function stageBox() {
        if (!element) return null;
        const metadata = element.ruffle && element.ruffle().metadata;
        const box = element.getBoundingClientRect();
        const w = metadata && metadata.width > 0 ? metadata.width : box.width;
        const h = metadata && metadata.height > 0 ? metadata.height : box.height;
        const mode = (element.dataset.scale || "showAll").toLowerCase();
        let sx = box.width / w, sy = box.height / h;
        if (mode === "showall") sx = sy = Math.min(sx, sy);
        else if (mode === "noborder") sx = sy = Math.max(sx, sy);
        else if (mode === "noscale") sx = sy = 1;
        return { left: box.left + (box.width - w * sx) / 2, top: box.top + (box.height - h * sy) / 2, sx: sx, sy: sy };
    }

    function toStage(x, y) {
        const s = stageBox();
        return s ? [(x - s.left) / s.sx, (y - s.top) / s.sy] : [x, y];
    }

    function view() {
        const stage = document.getElementById("stage");
        return stage ? stage.getBoundingClientRect() : { left: 0, top: 0, width: innerWidth, height: innerHeight };
    }

    // Keeps the enlarged player covering the view, then places it.
    function place() {
        if (!element) return;
        const v = view();
        panX = Math.min(Math.max(panX, 0), v.width * (zoom - 1));
        panY = Math.min(Math.max(panY, 0), v.height * (zoom - 1));
        if (zoom === 1) {
            element.style.position = "";
            element.style.left = element.style.top = element.style.width = element.style.height = "";
        } else {
            element.style.position = "absolute";
            element.style.left = -panX + "px";
            element.style.top = -panY + "px";
            element.style.width = v.width * zoom + "px";
            element.style.height = v.height * zoom + "px";
        }
        redraw();
        say("zoom " + zoom);
    }

    // To the zoom level `to`, keeping the point (x, y) of the view where it is.
    function zoomTo(to, x, y) {
        to = Math.min(Math.max(to, 1), Zooms[Zooms.length - 1]);
        const v = view();
        if (x === undefined) x = v.width / 2;
        if (y === undefined) y = v.height / 2;
        panX = (panX + x) * to / zoom - x;
        panY = (panY + y) * to / zoom - y;
        zoom = to;
        place();
    }

    function nextZoom(direction) {
        if (direction > 0) return Zooms.find(function (z) { return z > zoom + 1e-6; }) || Zooms[Zooms.length - 1];
        const lower = Zooms.filter(function (z) { return z < zoom - 1e-6; });
        return lower.length ? lower[lower.length - 1] : 1;
    }

    // The mouse alone: Ctrl and the wheel zoom at the pointer; while zoomed, the wheel moves the
    // view (with Shift across) and so does dragging with the middle button.
    window.addEventListener("wheel", function (event) {
        if (!element) return;
        const v = view();
        if (event.ctrlKey) {
            event.preventDefault();
            event.stopPropagation();
            zoomTo(nextZoom(event.deltaY < 0 ? 1 : -1), event.clientX - v.left, event.clientY - v.top);
        } else if (zoom > 1) {
            event.preventDefault();
            event.stopPropagation();
            const dx = event.shiftKey ? event.deltaY : event.deltaX, dy = event.shiftKey ? 0 : event.deltaY;
            panX += dx;
            panY += dy;
            place();
        }
    }, { capture: true, passive: false });
    window.addEventListener("pointerdown", function (event) {
        if (zoom > 1 && event.button === 1) {
            event.preventDefault();
            event.stopPropagation();
            panning = { x: event.clientX, y: event.clientY };
        }
    }, true);
    window.addEventListener("pointermove", function (event) {
        if (!panning) return;
        event.stopPropagation();
        panX -= event.clientX - panning.x;
        panY -= event.clientY - panning.y;
        panning = { x: event.clientX, y: event.clientY };
        place();
    }, true);
    window.addEventListener("pointerup", function (event) {
        if (panning && event.button === 1) {
            panning = null;
            event.stopPropagation();
        }
    }, true);
    window.addEventListener("resize", function () { place(); });

    function ensureInk() {
        if (ink) return ink;
        ink = document.createElement("canvas");
        ink.id = "ink";
        ink.style.cssText = "position:absolute;left:0;top:0;width:100%;height:100%;pointer-events:none;z-index:10";
        document.body.appendChild(ink);
        ink.addEventListener("pointerdown", down);
        ink.addEventListener("pointermove", move);
        ink.addEventListener("pointerup", up);
        ink.addEventListener("pointercancel", up);
        new ResizeObserver(redraw).observe(ink);
        return ink;
    }

    function redraw() {
        if (!ink) return;
        const ratio = window.devicePixelRatio || 1;
        const width = Math.round(ink.clientWidth * ratio), height = Math.round(ink.clientHeight * ratio);
        if (ink.width !== width) ink.width = width;
        if (ink.height !== height) ink.height = height;
        const context = ink.getContext("2d");
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.clearRect(0, 0, ink.width, ink.height);
        const s = stageBox();
        if (!s) return;
        const origin = ink.getBoundingClientRect();
        // Drawn at the size shown: lines stay sharp whatever the stage's scale.
        context.setTransform(s.sx * ratio, 0, 0, s.sy * ratio, (s.left - origin.left) * ratio, (s.top - origin.top) * ratio);
        context.lineCap = "round";
        context.lineJoin = "round";
        for (const stroke of strokes.concat(current ? [current] : [])) {
            context.strokeStyle = stroke.colour;
            context.lineWidth = stroke.width;
            context.beginPath();
            stroke.points.forEach(function (p, i) { if (i) context.lineTo(p[0], p[1]); else context.moveTo(p[0], p[1]); });
            if (stroke.points.length === 1) context.lineTo(stroke.points[0][0] + 0.01, stroke.points[0][1]);
            context.stroke();
        }
    }

    // Widths in screen pixels at the stage's present scale.
    function widthFor(kind) {
        const s = stageBox();
        const scale = s ? Math.min(s.sx, s.sy) : 1;
        return (kind === "highlighter" ? 24 : 4) / scale;
    }

    function erase(point) {
        const s = stageBox();
        const reach = 10 / (s ? Math.min(s.sx, s.sy) : 1);
        const before = strokes.length;
        strokes = strokes.filter(function (stroke) {
            const near = reach + stroke.width / 2;
            return !stroke.points.some(function (p) { return Math.hypot(p[0] - point[0], p[1] - point[1]) <= near; });
        });
        if (strokes.length !== before) redraw();
    }

    function down(event) {
        if (!tool) return;
        event.preventDefault();
        ink.setPointerCapture(event.pointerId);
        const point = toStage(event.clientX, event.clientY);
        if (tool === "eraser") {
            current = { erasing: true };
            erase(point);
            return;
        }
        current = {
            kind: tool,
            colour: tool === "highlighter" ? "rgba(255, 255, 0, 0.5)" : colour,
            width: widthFor(tool),
            points: [point]
        };
        redraw();
    }

    function move(event) {
        if (!current) return;
        const point = toStage(event.clientX, event.clientY);
        if (current.erasing) {
            erase(point);
            return;
        }
        current.points.push(point);
        redraw();
    }

    function up() {
        if (current && !current.erasing) strokes.push(current);
        current = null;
        redraw();
    }

    return {
        // The player element whose stage the tools work on (the page has one).
        attach: function (player) {
            if (element !== player) innerPlayer = null;
            element = player;
            ensureInk();
        },
        // A new movie: playing, not zoomed, no drawing, no tool change.
        reset: function () {
            innerPlayer = null;
            strokes = [];
            current = null;
            if (zoom !== 1) {
                zoom = 1;
                panX = panY = 0;
                place();
            }
            if (paused) {
                paused = false;
                say("paused 0");
            }
            redraw();
        },
        isPaused: function () { return paused; },
        pause: function () { return setPaused(true); },
        resume: function () {
            const done = setPaused(false);
            // A timeline stopped by stepping goes on too (the entry's state is up to date once
            // the engine has run a frame).
            requestAnimationFrame(function () { if (!paused && entryChecked(Play) === false) runEntry(Play); });
            return done;
        },
        togglePause: function () { return paused ? this.resume() : this.pause(); },
        // Back to the first frame, playing.
        rewind: function () {
            const done = runEntry(Rewind);
            this.resume();
            return done;
        },
        // One frame forward (+1) or back (-1) on the main timeline, held there. The emulator
        // draws only the frames it makes: after the step (which stops the main timeline on its
        // frame), it plays on a held clock that moves on by one frame period once, which draws
        // the step and moves nothing but what plays inside the frame, and is paused again.
        step: function (direction) {
            const handle = instance();
            if (!handle) return false;
            if (!paused) setPaused(true);
            const metadata = element.ruffle().metadata;
            const period = 1000 / (metadata && metadata.frameRate > 0 ? metadata.frameRate : 12);
            window.zandariClock.hold();
            // Playing would start the movie's sound again: while the step plays, the sound is
            // kept from starting, so that a step makes no sound.
            const sound = this.soundContext();
            if (sound && sound.state === "suspended")
                sound.resume = function () { return Promise.resolve(); };
            handle.play();
            const done = runEntry(direction > 0 ? Forward : Back);
            requestAnimationFrame(function () {
                window.zandariClock.step(period + 0.5);
                requestAnimationFrame(function () {
                    requestAnimationFrame(function () {
                        if (paused) handle.pause();
                        if (sound) {
                            delete sound.resume;
                            // Resumed while the step played: the sound goes on too.
                            if (!paused && sound.state === "suspended") sound.resume();
                        }
                        window.zandariClock.release();
                    });
                });
            });
            return done;
        },
        tool: function () { return tool; },
        setTool: function (name) {
            tool = name === "pen" || name === "highlighter" || name === "eraser" ? name : "";
            ensureInk().style.pointerEvents = tool ? "auto" : "none";
            ink.style.cursor = tool ? "crosshair" : "";
            say("tool " + (tool || "none"));
            return tool;
        },
        setColour: function (css) { colour = css; },
        colour: function () { return colour; },
        clear: function () {
            strokes = [];
            current = null;
            redraw();
        },
        strokes: function () { return JSON.parse(JSON.stringify(strokes)); },
        // The movie's sound: its AudioContext (null when the engine tells none), and its state
        // ("running", "suspended").
        soundContext: function () {
            const handle = instance();
            return handle && typeof handle.audio_context === "function" ? handle.audio_context() : null;
        },
        soundState: function () {
            const context = this.soundContext();
            return context ? context.state : "";
        },
        zoom: function () { return zoom; },
        // One step in (+1) or out (-1), about the middle of the view or a point of it.
        zoomStep: function (direction, x, y) { zoomTo(nextZoom(direction), x, y); return zoom; },
        fit: function () { zoomTo(1); return zoom; },
        panBy: function (dx, dy) { panX += dx; panY += dy; place(); },
        pan: function () { return [panX, panY]; },
        redraw: redraw
    };
})();
