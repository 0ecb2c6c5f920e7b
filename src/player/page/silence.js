// The emulator mixes its sound into two buffers that take turns in an AudioContext: when one has
// played out, the next is mixed and queued. It does so whether the movie makes a sound or not,
// and a running AudioContext keeps the engine's audio threads, and the program's, busy all the
// while: on a still lesson without sound that was a third of all the processor time spent.
//
// So once the emulator has mixed nothing but silence for a second, its AudioContext is
// suspended, and the buffers' turns go on without it: each buffer that would have played out is
// handed back to the emulator at the time it would have ended (right after the emulator's next
// frame, or on a timer when no frame comes), so its mixer, the sounds' positions and their
// ends move on as they would have. The first buffer with anything in it wakes the context
// again and is played at once: a sound that a frame or a click starts is heard within a frame
// or so (the buffer it is mixed into is handed back after one of the emulator's next frames),
// about as soon as while the context runs (where it waits behind the buffer playing).
//
// The emulator schedules its buffers on the context's clock, which stands still while the
// context is suspended: for the emulator the clock goes on (by the wall clock while the sound
// rests), and its times are put back onto the context's own clock when its buffers play.
// Suspending and resuming by the emulator itself (a paused movie) are kept apart from the
// rests: a paused movie's sound stays paused, and a resting one is told it is running.
window.zandariSilence = (function () {
    const Native = window.AudioContext;
    if (typeof Native !== "function" || !window.AudioBufferSourceNode) return null;
    const stats = { rests: 0, wakes: 0, handedBack: 0 };
    const RestAfter = 1.0;     // seconds of silence before the context rests
    const Fallback = 150;      // ms without a frame before buffers are handed back on a timer

    const proto = BaseAudioContext.prototype;
    const nativeTime = Object.getOwnPropertyDescriptor(proto, "currentTime").get;
    const nativeState = Object.getOwnPropertyDescriptor(proto, "state").get;
    const nativeSuspend = Native.prototype.suspend, nativeResume = Native.prototype.resume,
          nativeClose = Native.prototype.close;
    // Buffer sources have a start of their own (with an offset and a duration).
    const nativeStart = AudioBufferSourceNode.prototype.start;
    const onendedProperty = Object.getOwnPropertyDescriptor(AudioScheduledSourceNode.prototype, "onended");

    // Per context: its clock as the emulator sees it (offset from the context's own clock), the
    // silence so far, whether it rests, whether the emulator has paused it, and its buffers.
    const contexts = new WeakMap();
    const live = new Set();  // contexts resting now, whose buffers are handed back
    function track(context) {
        contexts.set(context, {
            offset: 0, silent: 0, resting: false, paused: false, closed: false,
            restClock: 0, restWall: 0,  // while resting: the emulator's time at restWall
            reported: null,             // the time told while a buffer is handed back
            playing: new Map(),         // buffers queued on the context itself → their end
            due: []                     // buffers to hand back: { node, handler, end }
        });
    }
    window.AudioContext = function AudioContext() {
        const context = Reflect.construct(Native, arguments, new.target || Native);
        track(context);
        return context;
    };
    window.AudioContext.prototype = Native.prototype;
    Object.setPrototypeOf(window.AudioContext, Native);

    // The emulator's time: the context's own clock moved on by the rests so far; while resting,
    // the wall clock from the rest's start (or the end of the buffer being handed back).
    function clockOf(context, s) {
        if (s.reported !== null) return s.reported;
        if (s.resting) return s.paused ? s.restClock : s.restClock + (performance.now() - s.restWall) / 1000;
        return nativeTime.call(context) + s.offset;
    }
    Object.defineProperty(proto, "currentTime", {
        configurable: true, enumerable: true,
        get: function () {
            const s = contexts.get(this);
            return s ? clockOf(this, s) : nativeTime.call(this);
        }
    });
    Object.defineProperty(proto, "state", {
        configurable: true, enumerable: true,
        get: function () {
            const s = contexts.get(this);
            if (!s || !s.resting || s.closed) return nativeState.call(this);
            return s.paused ? "suspended" : "running";
        }
    });
    function stateChanged(context) {
        context.dispatchEvent(new Event("statechange"));
    }

    Native.prototype.suspend = function () {
        const s = contexts.get(this);
        if (!s || !s.resting) return nativeSuspend.apply(this, arguments);
        if (!s.paused) {
            s.restClock = clockOf(this, s);
            s.paused = true;
            live.delete(this);
            stateChanged(this);
        }
        return Promise.resolve();
    };
    Native.prototype.resume = function () {
        const s = contexts.get(this);
        if (!s || !s.resting) return nativeResume.apply(this, arguments);
        if (s.paused) {
            s.paused = false;
            s.restWall = performance.now();
            live.add(this);
            armFallback();
            stateChanged(this);
        }
        return Promise.resolve();
    };
    Native.prototype.close = function () {
        const s = contexts.get(this);
        if (s) {
            s.closed = true;
            s.due = [];
            live.delete(this);
        }
        return nativeClose.apply(this, arguments);
    };

    // Whether a buffer holds nothing but zeros (of either sign). Read as 32-bit words: the
    // engine never optimises a loop over the Float32Array it hands out for a channel (about
    // 45 µs for a buffer's channel, twenty times a second), but does one over a view of its own.
    function silent(buffer) {
        if (!buffer) return true;
        for (let c = 0; c < buffer.numberOfChannels; ++c) {
            const data = buffer.getChannelData(c);
            const words = new Int32Array(data.buffer, data.byteOffset, data.length);
            let bits = 0;
            for (let i = 0, n = words.length; i < n; ++i) bits |= words[i] & 0x7fffffff;
            if (bits !== 0) return false;
        }
        return true;
    }

    AudioBufferSourceNode.prototype.start = function (when) {
        const context = this.context;
        const s = context && contexts.get(context);
        if (!s || s.closed || arguments.length > 1) {
            if (s && arguments.length > 0) {
                const args = Array.from(arguments);
                args[0] = Math.max(0, args[0] - s.offset);
                return nativeStart.apply(this, args);
            }
            return nativeStart.apply(this, arguments);
        }
        return queue(context, s, this, when);
    };

    // A buffer the emulator queues at `when` on its clock: played, or kept to be handed back.
    function queue(context, s, node, when) {
        const buffer = node.buffer;
        const at = typeof when === "number" && isFinite(when) ? when : clockOf(context, s);
        const quiet = silent(buffer);
        const length = buffer ? buffer.duration : 0;
        if (s.resting && quiet) {
            // Not played: handed back to the emulator when it would have ended.
            s.due.push({ node: node, end: Math.max(at, clockOf(context, s)) + length });
            return undefined;
        }
        if (s.resting) wake(context, s, at);
        const played = node instanceof StandIn ? node.realise() : node;
        s.playing.set(played, at + length);
        played.addEventListener("ended", function () { s.playing.delete(played); }, { once: true });
        nativeStart.call(played, Math.max(0, at - s.offset));
        s.silent = quiet ? s.silent + length : 0;
        if (quiet && s.silent >= RestAfter && !s.paused && nativeState.call(context) === "running") rest(context, s);
        return undefined;
    }

    // While the context rests, the emulator's buffers go to stand-ins: a buffer source made,
    // connected and let go again twenty times a second costs the engine more than the rest
    // saves. A stand-in that is given sound to play becomes a real source then.
    const nativeCreate = BaseAudioContext.prototype.createBufferSource;
    class StandIn {
        constructor(context) {
            this.context = context;
            this.buffer = null;
            this.target = null;
            this.handler = null;
            this.real = null;
        }
        get onended() { return this.handler; }
        set onended(value) {
            this.handler = typeof value === "function" ? value : null;
            if (this.real) this.real.onended = value;
        }
        connect(target) { this.target = target; if (this.real) this.real.connect(target); return target; }
        disconnect() { this.target = null; if (this.real) this.real.disconnect(); }
        start(when) {
            const s = contexts.get(this.context);
            if (s && !s.closed) return queue(this.context, s, this, when);
            return this.realise().start(when);
        }
        stop() { if (this.real) this.real.stop.apply(this.real, arguments); }
        addEventListener() {}
        removeEventListener() {}
        realise() {
            if (this.real) return this.real;
            const real = nativeCreate.call(this.context);
            real.buffer = this.buffer;
            if (this.target) real.connect(this.target);
            real.onended = this.handler;
            this.real = real;
            return real;
        }
    }
    BaseAudioContext.prototype.createBufferSource = function () {
        const s = contexts.get(this);
        if (s && s.resting && !s.closed) return new StandIn(this);
        return nativeCreate.apply(this, arguments);
    };

    // The context rests: the buffers queued on it are taken off and handed back in their turn.
    function rest(context, s) {
        s.restClock = clockOf(context, s);
        s.restWall = performance.now();
        s.resting = true;
        for (const [node, end] of s.playing) {
            // One that has played out already (its end is being told just now) is done with.
            if (end <= s.restClock) continue;
            const handler = onendedProperty.get.call(node);
            onendedProperty.set.call(node, null);
            try { node.stop(); node.disconnect(); } catch (e) { /* already stopped */ }
            s.due.push({ node: node, handler: handler, end: end });
        }
        s.playing.clear();
        nativeSuspend.call(context);
        live.add(context);
        ++stats.rests;
        armFallback();
    }

    // A buffer with sound in it: played at once. The emulator queued it after the other buffer,
    // which was silent and is not played: its clock moves on to where this one starts, and the
    // other buffer is handed back now, as it would have ended.
    function wake(context, s, at) {
        const now = clockOf(context, s);
        s.resting = false;
        live.delete(context);
        const from = Math.max(at, now);
        s.offset = from - nativeTime.call(context);
        s.silent = 0;
        ++stats.wakes;
        nativeResume.call(context);
        const waiting = s.due;
        s.due = [];
        for (const entry of waiting)
            setTimeout(function () { handBack(context, s, entry); }, Math.max(0, (entry.end - from) * 1000));
    }

    function handBack(context, s, entry) {
        if (s.closed) return;
        const handler = entry.handler !== undefined ? entry.handler : entry.node.onended;
        if (typeof handler !== "function") return;
        // Told while resting: the buffer has ended and the other is half played, as the
        // emulator expects of a buffer handed back in good time (it neither grows its buffers,
        // which would put off sounds, nor shrinks them, which would hand them back more often).
        s.reported = s.resting ? entry.end + (entry.node.buffer ? entry.node.buffer.duration / 2 : 0) : null;
        ++stats.handedBack;
        try {
            handler.call(entry.node, new Event("ended"));
        } finally {
            s.reported = null;
        }
    }

    // The buffers whose time has come, in order (the emulator queues the next as each is
    // handed back).
    function catchUp() {
        for (const context of Array.from(live)) {
            const s = contexts.get(context);
            for (let guard = 0; guard < 64 && s.resting && !s.paused && !s.closed; ++guard) {
                const now = clockOf(context, s);
                let next = -1;
                for (let i = 0; i < s.due.length; ++i) if (s.due[i].end <= now && (next < 0 || s.due[i].end < s.due[next].end)) next = i;
                if (next < 0) break;
                const entry = s.due.splice(next, 1)[0];
                handBack(context, s, entry);
            }
        }
        armFallback();
    }
    let fallback = null;
    function armFallback() {
        if (fallback !== null) clearTimeout(fallback);
        fallback = live.size ? setTimeout(function () { fallback = null; catchUp(); }, Fallback) : null;
    }

    // Right after each of the emulator's frames, the buffers whose time has come.
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = function (callback) {
        if (typeof callback !== "function") return request.call(window, callback);
        return request.call(window, function (time) {
            try {
                return callback(time);
            } finally {
                if (live.size) catchUp();
            }
        });
    };

    return {
        // Rests begun, wakes, and buffers handed back to the emulator (not played).
        stats: function () { return Object.assign({}, stats); },
        // The context's own state, as the engine has it.
        nativeState: function (context) { return nativeState.call(context); }
    };
})();
