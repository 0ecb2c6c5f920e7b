// Flash Player shows a movie's first frame as soon as it is loaded; the emulator first lets one
// frame period pass on its clock (83 ms at 12 frames a second). Its clock is the time stamp of
// each animation frame, so that time stamp is moved on by one frame period once a movie's data
// has arrived: the first frame is made at the next animation frame, and the steps between later
// frames stay as they are.
// The clock can also be held: the engine then gets the same time stamp frame after frame and
// makes no frame of its own, until the held time is stepped on by one frame period.
window.zandariClock = (function () {
    const request = window.requestAnimationFrame;
    let offset = 0, held = null, last = 0;
    window.requestAnimationFrame = function (callback) {
        if (typeof callback !== "function") return request.call(window, callback);
        return request.call(window, function (time) {
            if (held !== null) return callback(held);
            last = time + offset;
            return callback(last);
        });
    };
    return {
        advance: function (ms) { if (ms > 0 && isFinite(ms)) offset += ms; },
        hold: function () { if (held === null) held = last; },
        // While held: the next time stamps are this much later.
        step: function (ms) { if (held !== null && ms > 0 && isFinite(ms)) held += ms; },
        // Goes on from the time it was held at.
        release: function () {
            if (held === null) return;
            offset = held - performance.now();
            held = null;
        }
    };
})();
