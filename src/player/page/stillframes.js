// The emulator draws its stage anew at every frame of the movie, twelve times a second and more,
// even when nothing on the stage has changed: a still page of a lesson cost the renderer most of
// a processor core, drawing the same pixels again and having them put on screen again. Flash
// Player drew only what changed.
//
// So the calls the emulator makes on its stage's canvas during an animation frame are noted,
// not made, and compared as they come with the calls of the last frame drawn: the
// same calls with the same arguments, from sources whose pixels have not changed since, after a
// frame that began by covering the whole canvas and left the canvas's state as it found it,
// draw the very same pixels again; they are dropped, and the canvas (and the screen) are left
// alone. Any other frame is drawn as it came, call for call, at the end of its animation frame.
// Whatever could make the noted calls draw other pixels than they would have when they were made
// (a source changing later in the same frame, a read of the canvas, a call this module does not
// know) first draws what was noted and lets the rest of that frame through as it comes.
// A shortcut: left out of a page without shortcuts, or without this one.
window.zandariStillFrames = !window.zandariStillShortcut ? null : (function () {
    const proto = CanvasRenderingContext2D.prototype;
    function noCounts() { return { drawn: 0, skipped: 0, passed: 0 }; }
    const stats = noCounts();
    // A frame drawn, skipped or passed, of every stage and of its own.
    function count(state, kind) {
        ++stats[kind];
        ++state.counts[kind];
    }

    // How often each canvas, path, gradient and pattern has changed: a source whose count is
    // the same as at the last frame has the same pixels (a canvas), outline (a path), colours
    // (a gradient) or placement (a pattern).
    const versions = new WeakMap();
    const versionOf = function (object) { return versions.get(object) || 0; };
    // Objects the calls noted so far depend on: a change to one of them draws those calls first.
    let needed = new Set();
    function changing(object) {
        if (needed.has(object)) flush();
        versions.set(object, versionOf(object) + 1);
    }

    // Paths: what each was built from, so that a path built anew for every frame with the same
    // outline compares equal.
    const outlines = new WeakMap();
    const NativePath = window.Path2D;
    if (NativePath) {
        const Path = function Path2D(from) {
            const path = arguments.length ? new NativePath(from) : new NativePath();
            // A path made from one whose outline is not known is not known either.
            const known = from instanceof NativePath ? outlineOf(from) : null;
            if (!arguments.length || from === undefined) outlines.set(path, []);
            else if (typeof from === "string") outlines.set(path, ["d", from]);
            else if (known !== null) outlines.set(path, ["from", known]);
            return path;
        };
        Path.prototype = NativePath.prototype;
        Object.setPrototypeOf(Path, NativePath);
        window.Path2D = Path;
        for (const name of ["addPath", "closePath", "moveTo", "lineTo", "bezierCurveTo", "quadraticCurveTo", "arc",
                            "arcTo", "ellipse", "rect", "roundRect"]) {
            const method = NativePath.prototype[name];
            if (typeof method !== "function") continue;
            NativePath.prototype[name] = function () {
                changing(this);
                outlineTexts.delete(this);
                const outline = outlines.get(this);
                if (outline) {
                    const args = name === "addPath" ? signature(Array.from(arguments)) : Array.from(arguments);
                    if (args === null) outlines.delete(this);
                    else outline.push(name, args);
                }
                return method.apply(this, arguments);
            };
        }
    }
    // The outline as text, kept until the path changes.
    const outlineTexts = new WeakMap();
    function outlineOf(path) {
        let text = outlineTexts.get(path);
        if (text !== undefined) return text;
        const outline = outlines.get(path);
        text = outline ? JSON.stringify(outline) : null;
        outlineTexts.set(path, text);
        return text;
    }
    const addColorStop = window.CanvasGradient && CanvasGradient.prototype.addColorStop;
    if (typeof addColorStop === "function") {
        CanvasGradient.prototype.addColorStop = function () {
            changing(this);
            return addColorStop.apply(this, arguments);
        };
    }
    // A pattern is placed anew before each fill: it compares by where it is placed.
    const placements = new WeakMap();
    const setPatternTransform = window.CanvasPattern && CanvasPattern.prototype.setTransform;
    if (typeof setPatternTransform === "function") {
        CanvasPattern.prototype.setTransform = function (matrix) {
            if (needed.has(this)) flush();
            const m = matrix === undefined ? null : describe(matrix);
            placements.set(this, m === null ? {} : m);
            return setPatternTransform.apply(this, arguments);
        };
    }

    // What an argument stands for, to compare with a later frame's: a number, string or
    // truth value itself, else { object, version } (an object compares equal while it is the
    // same object at the same version; paths, matrices and lists compare by their values);
    // null when it can't be told (the frame is then drawn).
    function describe(value) {
        const type = typeof value;
        if (value === null || type !== "object") return type === "function" || type === "symbol" ? null : value;
        if (NativePath && value instanceof NativePath) {
            const outline = outlineOf(value);
            if (outline === null) return null;
            needed.add(value);
            return { object: "path", version: outline };
        }
        if (value instanceof HTMLCanvasElement) {
            if (!contexts.has(value)) return null;  // drawn otherwise than through a 2D context here
            needed.add(value);
            return { object: value, version: versionOf(value) };
        }
        if (window.CanvasGradient && value instanceof CanvasGradient) {
            needed.add(value);
            return { object: value, version: versionOf(value) };
        }
        if (window.CanvasPattern && value instanceof CanvasPattern) {
            needed.add(value);
            return { object: value, version: placements.has(value) ? placements.get(value) : "" };
        }
        if (window.ImageBitmap && value instanceof ImageBitmap) return { object: value, version: 0 };
        if (window.HTMLImageElement && value instanceof HTMLImageElement) {
            if (!value.complete) return null;
            return { object: value, version: value.currentSrc };
        }
        if (Array.isArray(value)) {
            const parts = value.map(describe);
            if (parts.some(function (p) { return p === null || typeof p === "object"; })) return null;
            return { object: "list", version: JSON.stringify(parts) };
        }
        if (window.DOMMatrixReadOnly && value instanceof DOMMatrixReadOnly)
            return { object: "matrix", version: [value.a, value.b, value.c, value.d, value.e, value.f].join(",") };
        return null;
    }
    // The arguments as they compare: the list itself when it holds nothing but plain values.
    function signature(args) {
        let out = args;
        for (let i = 0; i < args.length; ++i) {
            const arg = args[i];
            if (arg !== null && typeof arg === "object" || typeof arg === "function") {
                const d = describe(arg);
                if (d === null) return null;
                if (out === args) out = args.slice();
                out[i] = d;
            } else if (typeof arg === "symbol") {
                return null;
            }
        }
        return out;
    }
    // Whether a call's arguments compare equal to a noted call's signature.
    function sameArguments(sig, args) {
        if (!sig || sig.length !== args.length) return false;
        for (let i = 0; i < args.length; ++i) {
            const arg = args[i], was = sig[i];
            if (arg !== null && (typeof arg === "object" || typeof arg === "function")) {
                if (was === null || typeof was !== "object" || !sameAs(arg, was)) return false;
            } else if (typeof arg === "symbol" || !Object.is(arg, was)) {
                return false;
            }
        }
        return true;
    }
    // Whether an object argument is what a description says (as describe() would tell it,
    // without making one for the paths, canvases and gradients that most calls draw with).
    function sameAs(arg, was) {
        if (NativePath && arg instanceof NativePath) {
            const outline = outlineOf(arg);
            if (outline === null) return false;
            needed.add(arg);
            return was.object === "path" && was.version === outline;
        }
        if (arg instanceof HTMLCanvasElement || (window.CanvasGradient && arg instanceof CanvasGradient)) {
            if (arg instanceof HTMLCanvasElement && !contexts.has(arg)) return false;
            needed.add(arg);
            return was.object === arg && was.version === versionOf(arg);
        }
        const d = describe(arg);
        return d !== null && d.object === was.object && d.version === was.version;
    }
    // The calls of a frame that have so far been the last frame's become its noted calls, and
    // the objects they draw with are watched like the frame's own.
    function diverge(f) {
        const calls = f.following.slice(0, f.matched);
        f.following = null;
        f.calls = calls;
        for (const call of calls)
            for (const arg of call.args) if (arg !== null && typeof arg === "object") needed.add(arg);
    }

    // The canvases drawn into through a 2D context here, each with its context.
    const contexts = new WeakMap();
    // A context's canvas, kept on the context (it never changes, and every call asks for it).
    const CanvasKey = Symbol("canvas");
    function canvasOf(context) {
        const known = context[CanvasKey];
        if (known !== undefined) return known;
        const canvas = context.canvas;
        if (canvas) context[CanvasKey] = canvas;
        return canvas;
    }
    // The stage's canvas: a canvas of the emulator's player, inside its shadow root.
    const stages = new WeakMap();
    function stageState(canvas) {
        let state = stages.get(canvas);
        if (state) return state;
        if (!canvas.isConnected || !(canvas.getRootNode() instanceof ShadowRoot)) return null;
        state = { context: null, last: null, lastNeutral: false, depth: 0, baseClip: false, counts: noCounts() };
        stages.set(canvas, state);
        return state;
    }

    // The frame under way: the calls noted for the stage's canvas, in order. While its calls are
    // those of the last frame drawn, one for one, they are only counted (`following` is that
    // frame's calls, `matched` how many were the same): a still stage makes no garbage. The
    // first call that differs takes the calls so far from the last frame (the same calls on the
    // same sources) and goes on noting.
    let inFrame = false;
    let frame = null;  // { canvas, root, context, state, calls: [{ run, target, key, args, sig }], unsure,
                       //   startDepth, baseClip, following, matched }
    let passing = false;  // the rest of this frame goes through as it comes
    let replaying = false;

    // Makes the noted calls now; the rest of the frame goes through.
    function flush() {
        if (!frame) return;
        if (frame.following !== null) diverge(frame);
        const noted = frame;
        frame = null;
        needed = new Set();
        passing = true;
        noted.state.last = null;
        replaying = true;
        try {
            for (const call of noted.calls) call.run.apply(call.target, call.args);
        } finally {
            replaying = false;
        }
        observer.takeRecords();
        count(noted.state, "passed");
    }

    const propertyNames = [];
    for (const name of Object.getOwnPropertyNames(proto)) {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        if (d && d.set && d.get) propertyNames.push(name);
    }
    const getters = {};
    for (const name of propertyNames) getters[name] = Object.getOwnPropertyDescriptor(proto, name).get;
    const getTransform = proto.getTransform, getLineDash = proto.getLineDash;
    // The state a context's drawing depends on, as far as it can be read.
    function stateOf(context, depth) {
        const t = getTransform.call(context);
        const out = [t.a, t.b, t.c, t.d, t.e, t.f, getLineDash.call(context).join(","), depth];
        for (const name of propertyNames) {
            if (name === "canvas") continue;
            const value = getters[name].call(context);
            out.push(typeof value === "object" ? value : String(value));
        }
        return out;
    }
    function sameState(a, b) {
        if (a.length !== b.length) return false;
        for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
        return true;
    }

    // Calls that draw or set state are noted; calls that make a gradient or pattern go through;
    // any other call (a read of pixels or of the state) draws what was noted first.
    const noted = new Set(["fill", "stroke", "fillRect", "strokeRect", "clearRect", "drawImage", "fillText", "strokeText",
                           "save", "restore", "clip", "setTransform", "resetTransform", "transform", "translate",
                           "scale", "rotate", "setLineDash", "beginPath", "moveTo", "lineTo", "closePath", "rect",
                           "roundRect", "arc", "arcTo", "ellipse", "bezierCurveTo", "quadraticCurveTo"]);
    const makers = new Set(["createLinearGradient", "createRadialGradient", "createConicGradient", "createPattern",
                            "createImageData", "getContextAttributes", "isContextLost"]);
    const drawing = new Set(["fill", "stroke", "fillRect", "strokeRect", "clearRect", "drawImage", "fillText", "strokeText"]);

    function note(context, canvas, state, run, key, args) {
        if (!frame) {
            frame = { canvas: canvas, root: canvas.getRootNode(), context: context, state: state, calls: [], unsure: false,
                      // The state it starts from is read when it is drawn: until then no call
                      // reaches the context.
                      startDepth: state.depth, baseClip: state.baseClip,
                      following: state.lastNeutral && state.last ? state.last : null, matched: 0 };
            needed = new Set();
        } else if (frame.canvas !== canvas) {
            // A second stage in the same frame: the first is drawn, this one goes through.
            flush();
            return false;
        }
        if (frame.following !== null) {
            const last = frame.following[frame.matched];
            if (last !== undefined && last.key === key && last.target === context && last.run === run
                && sameArguments(last.sig, args)) {
                ++frame.matched;
                return true;
            }
            diverge(frame);
        }
        const copy = Array.from(args);
        const sig = signature(copy);
        if (sig === null) frame.unsure = true;
        frame.calls.push({ run: run, target: context, key: key, args: copy, sig: sig });
        return true;
    }

    for (const name of Object.getOwnPropertyNames(proto)) {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        if (!d || typeof d.value !== "function" || name === "constructor") continue;
        const method = d.value;
        const isNoted = noted.has(name), isMaker = makers.has(name), draws = drawing.has(name) || name === "putImageData" || name === "reset";
        proto[name] = function () {
            if (replaying) return method.apply(this, arguments);
            const canvas = canvasOf(this);
            // A source of the noted calls drawn into, or the stage read from elsewhere.
            if (frame) {
                if (canvas !== frame.canvas && draws) {
                    if (needed.has(canvas)) flush();
                    else for (let i = 0; i < arguments.length; ++i) if (arguments[i] === frame.canvas) { flush(); break; }
                }
            }
            const state = canvas && stageState(canvas);
            if (!state) {
                if (canvas && !isMaker) {
                    contexts.set(canvas, this);
                    if (draws) changing(canvas);
                }
                return method.apply(this, arguments);
            }
            if (state.context !== this) {
                contexts.set(canvas, this);
                state.context = this;
            }
            if (isMaker) {
                for (let i = 0; i < arguments.length; ++i) if (frame && arguments[i] === frame.canvas) flush();
                return method.apply(this, arguments);
            }
            const deferred = inFrame && !passing && isNoted && note(this, canvas, state, method, name, arguments);
            if (!deferred) {
                if (frame && frame.canvas === canvas) flush();
                state.last = null;
            }
            // The stage's own bookkeeping of its state, as the call leaves it (or will).
            if (name === "save") ++state.depth;
            else if (name === "restore") state.depth = Math.max(0, state.depth - 1);
            else if (name === "clip" && state.depth === 0) state.baseClip = true;
            return deferred ? undefined : method.apply(this, arguments);
        };
    }
    const one = [undefined];  // a property set's value, as the arguments of a call
    for (const name of propertyNames) {
        if (name === "canvas") continue;
        const d = Object.getOwnPropertyDescriptor(proto, name);
        const key = "=" + name;
        Object.defineProperty(proto, name, {
            configurable: true, enumerable: d.enumerable,
            get: function () {
                if (frame && !replaying && canvasOf(this) === frame.canvas) flush();
                return d.get.call(this);
            },
            set: function (value) {
                if (!replaying) {
                    const canvas = canvasOf(this);
                    const state = canvas && stageState(canvas);
                    if (state) {
                        one[0] = value;
                        const deferred = inFrame && !passing && note(this, canvas, state, d.set, key, one);
                        one[0] = undefined;
                        if (deferred) return;
                        if (frame && frame.canvas === canvas) flush();
                        state.last = null;
                    }
                }
                d.set.call(this, value);
            }
        });
    }

    // Setting a canvas's size clears it and its context's state.
    window.zandariAroundCanvasSize(function (set) {
        return function (value) {
            if (!replaying) {
                if (frame && (frame.canvas === this || needed.has(this))) flush();
                const state = stages.get(this);
                if (state) {
                    state.last = null;
                    state.depth = 0;
                    state.baseClip = false;
                }
                versions.set(this, versionOf(this) + 1);
            }
            set.call(this, value);
        };
    });

    // The emulator colours bitmaps through SVG filters in its shadow root, whose values it sets
    // just before each draw: such a change belongs to the frame's calls, in their order.
    const setAttribute = Element.prototype.setAttribute;
    Element.prototype.setAttribute = function (name, value) {
        if (!replaying && frame && this.getRootNode() === frame.root) {
            if (frame.following !== null) {
                const last = frame.following[frame.matched];
                if (last !== undefined && last.key === "attr" && last.target === this && last.args[0] === name
                    && Object.is(last.args[1], value)) {
                    ++frame.matched;
                    return undefined;
                }
                diverge(frame);
            }
            frame.calls.push({ run: setAttribute, target: this, key: "attr", args: [name, value],
                               sig: [name, value, { object: this, version: 0 }] });
            return undefined;
        }
        return setAttribute.call(this, name, value);
    };
    // Any other change to the shadow root's elements during a frame is seen here.
    const watchedRoots = new WeakSet();
    const observer = new MutationObserver(function () {});
    function watchRoot(root) {
        if (watchedRoots.has(root)) return;
        watchedRoots.add(root);
        observer.observe(root, { attributes: true, childList: true, subtree: true, characterData: true });
    }

    // Whether the first call that draws covers every pixel of the canvas whatever was there:
    // read from the context's state as it is when that call is made.
    function covers(context, call) {
        const canvas = context.canvas;
        if (call.key !== "fillRect" && call.key !== "clearRect") return false;
        const t = getTransform.call(context);
        if (t.a !== 1 || t.b !== 0 || t.c !== 0 || t.d !== 1 || t.e !== 0 || t.f !== 0) return false;
        const [x, y, w, h] = call.args;
        if (!(x <= 0 && y <= 0 && x + w >= canvas.width && y + h >= canvas.height)) return false;
        if (call.key === "clearRect") return true;
        return getters.globalCompositeOperation.call(context) === "copy" && getters.filter.call(context) === "none"
            && getters.shadowBlur.call(context) === 0 && getters.shadowOffsetX.call(context) === 0
            && getters.shadowOffsetY.call(context) === 0;
    }

    function finish() {
        const done = frame;
        frame = null;
        needed = new Set();
        passing = false;
        if (!done) return;
        const state = done.state;
        watchRoot(done.root);
        // The shadow root changed other than through the noted calls: draw.
        const unexpected = observer.takeRecords().length > 0;
        // Its calls were compared with the last frame's as they came: a frame that followed
        // that frame to its end is left out. (The frame's own bookkeeping of save and restore
        // was applied as noted; being the same as the last frame, which left the depth as it
        // found it, it does so again.)
        if (done.following !== null) {
            if (!unexpected && !done.baseClip && done.matched === done.following.length) {
                count(state, "skipped");
                return;
            }
            diverge(done);
        }
        // Drawn: call for call, watching whether the frame covers the canvas first and leaves
        // its state as it found it.
        let first = true, covered = false;
        const startState = stateOf(done.context, done.startDepth);
        replaying = true;
        try {
            for (const call of done.calls) {
                if (first && drawing.has(call.key)) {
                    first = false;
                    covered = covers(call.target, call);
                }
                call.run.apply(call.target, call.args);
            }
        } finally {
            replaying = false;
        }
        observer.takeRecords();
        const neutral = covered && !done.baseClip && !state.baseClip
            && sameState(startState, stateOf(done.context, state.depth));
        state.last = done.unsure ? null : done.calls;
        state.lastNeutral = neutral;
        count(state, "drawn");
    }

    // While the stage stands still, the emulator still asks for every animation frame (60 a
    // second) to see whether one of its own frames is due (12 a second, say): each of those
    // wakes the renderer and its compositor. Once a frame of the stage has been left out as the
    // same as the last, the animation frames asked for during a frame that drew nothing new
    // are answered by a timer when the emulator's next frame is due (judged from the time
    // between its last two frames, and 100 ms at most); any input wakes them at once.
    const request = window.requestAnimationFrame, cancel = window.cancelAnimationFrame;
    let quiet = 0;                       // frames left out since the last drawn
    let stageTimes = [];                 // time stamps of the last two frames with stage calls
    let asked = [];                      // requests made during the animation frame under way
    let waiting = new Set();             // requests put off, with their timer
    let nextId = 1;
    const entries = new Map();           // id → { callback, native, timer }
    function run(entry, time) {
        entries.delete(entry.id);
        const outer = inFrame;
        inFrame = true;
        const skipped = stats.skipped, drawn = stats.drawn + stats.passed;
        try {
            entry.callback(time);
        } finally {
            inFrame = outer;
            if (!outer) {
                finish();
                const drewNew = stats.drawn + stats.passed > drawn, leftOut = stats.skipped > skipped;
                if (drewNew || leftOut) {
                    stageTimes = [stageTimes[stageTimes.length - 1], time];
                    quiet = drewNew ? 0 : quiet + 1;
                }
                const now = asked;
                asked = [];
                for (const e of now) forward(e);
            }
        }
    }
    function native(entry) {
        entry.timer = null;
        entry.native = request.call(window, function (time) { run(entry, time); });
    }
    // A request made during an animation frame: now, or put off while the stage is still.
    function forward(entry) {
        if (!entries.has(entry.id)) return;
        const period = stageTimes.length === 2 && stageTimes[0] !== undefined ? stageTimes[1] - stageTimes[0] : 0;
        if (quiet === 0 || !(period > 0)) return native(entry);
        const due = stageTimes[1] + Math.min(period, 100);
        const delay = due - performance.now();
        if (delay <= 0) return native(entry);
        // Called from the timer itself, with the time it runs at: an animation frame would
        // wake the compositor for a frame with nothing new in it.
        entry.timer = setTimeout(function () {
            waiting.delete(entry);
            entry.timer = null;
            run(entry, performance.now());
        }, delay);
        waiting.add(entry);
    }
    function wake() {
        if (!waiting.size) return;
        quiet = 0;
        const now = waiting;
        waiting = new Set();
        for (const entry of now) {
            clearTimeout(entry.timer);
            native(entry);
        }
    }
    for (const type of ["pointerdown", "pointermove", "pointerup", "keydown", "keyup", "wheel", "resize"])
        window.addEventListener(type, wake, { capture: true, passive: true });
    window.requestAnimationFrame = function (callback) {
        if (typeof callback !== "function") return request.call(window, callback);
        const entry = { id: nextId++, callback: callback, native: null, timer: null };
        entries.set(entry.id, entry);
        if (inFrame) asked.push(entry);
        else native(entry);
        return entry.id;
    };
    window.cancelAnimationFrame = function (id) {
        const entry = entries.get(id);
        if (!entry) return cancel.call(window, id);
        entries.delete(id);
        if (entry.timer !== null) {
            clearTimeout(entry.timer);
            waiting.delete(entry);
        }
        if (entry.native !== null) cancel.call(window, entry.native);
        asked = asked.filter(function (e) { return e !== entry; });
    };

    return {
        // Frames drawn, frames left out as the same as the last, frames let through: of every
        // stage, or of the stage drawn on `canvas`.
        stats: function (canvas) {
            const state = canvas ? stages.get(canvas) : null;
            return Object.assign(noCounts(), canvas ? (state ? state.counts : {}) : stats);
        }
    };
})();
