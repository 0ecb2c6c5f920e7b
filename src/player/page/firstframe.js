// A movie's metadata arrives before its first frame is made, so the first frame counts as shown
// once the emulator has drawn it into the player's own canvas and two animation frames have
// passed since. Before the movie's first frame the emulator may paint the empty stage (the
// background alone, in white); so a frame counts when something is drawn on the stage, or when
// the stage is filled with the movie's own background colour. The drawing calls are watched while
// a movie waits for its first frame; at other times the watch costs one comparison per call.
// (Through WebGL only drawing counts, not clearing: the first frame of a movie that has nothing
// on its stage but the background is not reported there.)
window.zandariDrawing = (function () {
    let root = null, background = null, then = null;
    const fills = { fillRect: true, clearRect: true, clear: true, clearBufferfv: true, clearBufferiv: true,
                    clearBufferuiv: true, clearBufferfi: true };
    function drawn(context, name) {
        const canvas = context.canvas;
        if (!canvas || !canvas.getRootNode || canvas.getRootNode() !== root) return;
        if (fills[name] && !(name === "fillRect" && (!background || String(context.fillStyle).toLowerCase() === background)))
            return;
        const callback = then;
        root = background = then = null;
        requestAnimationFrame(function () { requestAnimationFrame(callback); });
    }
    function watch(proto, names) {
        if (!proto) return;
        for (const name of names) {
            const method = proto[name];
            if (typeof method !== "function") continue;
            proto[name] = function () {
                if (root) drawn(this, name);
                return method.apply(this, arguments);
            };
        }
    }
    watch(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype,
          ["fillRect", "clearRect", "drawImage", "fill", "stroke", "putImageData", "fillText", "strokeText"]);
    for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
        watch(gl && gl.prototype, ["clear", "clearBufferfv", "clearBufferiv", "clearBufferuiv", "clearBufferfi",
                                   "drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced",
                                   "drawRangeElements"]);
    return {
        // Calls back once a frame is drawn into a canvas inside the given (shadow) root and is on
        // screen; the movie's background colour ("#rrggbb") when it is known. A later call
        // replaces the earlier one.
        whenDrawnIn: function (shadowRoot, backgroundColour, callback) {
            root = shadowRoot;
            background = /^#[0-9a-f]{6}$/i.test(backgroundColour || "") ? backgroundColour.toLowerCase() : null;
            then = callback;
        },
        cancel: function () { root = background = then = null; }
    };
})();
