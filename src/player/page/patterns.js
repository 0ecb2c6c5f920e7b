// The emulator fills the shapes that show a bitmap (a photograph placed on the stage) with a
// pattern of that bitmap that does not repeat. This web engine draws such a pattern in software
// by first drawing the whole bitmap into a tile with a transparent border, at every fill: 9 to
// 12 ms for a photograph on a lesson's stage, against under 1 ms for the same bitmap drawn as an
// image through the shape's outline as a clip, which gives the same pixels. The page draws
// such fills so while the bitmap is as it was when the pattern was made (a pattern keeps the
// pixels of that moment). An image drawn into a canvas of the page costs about 0.3 ms whatever
// its size (a round trip to the browser process, see the coloured glyphs above), as much as the
// tile of a 64×48 bitmap: smaller bitmaps are left to the engine.
// A shortcut: left out of a page without shortcuts.
window.zandariPatterns = !window.zandariShortcuts ? null : (function () {
    const proto = window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype;
    const patternProto = window.CanvasPattern && CanvasPattern.prototype;
    const fillStyle = proto && Object.getOwnPropertyDescriptor(proto, "fillStyle");
    const composite = proto && Object.getOwnPropertyDescriptor(proto, "globalCompositeOperation");
    const filter = proto && Object.getOwnPropertyDescriptor(proto, "filter");
    const shadowColor = proto && Object.getOwnPropertyDescriptor(proto, "shadowColor");
    if (!proto || !patternProto || !fillStyle || !fillStyle.get || !composite || !composite.get || !filter
        || !filter.get || !shadowColor || !shadowColor.get || typeof patternProto.setTransform !== "function"
        || typeof window.DOMMatrix !== "function")
        return null;
    // Sources of such patterns, and how often each has changed since it became one.
    const versions = new WeakMap();
    const changed = function (canvas) {
        const v = versions.get(canvas);
        if (v !== undefined) versions.set(canvas, v + 1);
    };
    for (const name of ["clearRect", "fillRect", "strokeRect", "fill", "stroke", "fillText", "strokeText",
                        "drawImage", "putImageData", "drawFocusIfNeeded", "reset"]) {
        const method = proto[name];
        if (typeof method !== "function") continue;
        proto[name] = function () {
            changed(this.canvas);
            return method.apply(this, arguments);
        };
    }
    window.zandariAroundCanvasSize(function (set) {
        return function (value) {
            changed(this);
            set.call(this, value);
        };
    });
    const MinArea = 64 * 64;
    // pattern → { source, version, matrix } for the patterns drawn here.
    const patterns = new WeakMap();
    const createPattern = proto.createPattern;
    proto.createPattern = function (source, repetition) {
        const pattern = createPattern.apply(this, arguments);
        if (!pattern || repetition !== "no-repeat" || !(source.width * source.height >= MinArea)) return pattern;
        const canvas = source instanceof HTMLCanvasElement && source.getContext("2d") !== null;
        if (!canvas && !(source instanceof ImageBitmap)) return pattern;
        if (canvas && !versions.has(source)) versions.set(source, 0);
        patterns.set(pattern, { source: source, version: canvas ? versions.get(source) : 0, matrix: new DOMMatrix() });
        return pattern;
    };
    const setTransform = patternProto.setTransform;
    patternProto.setTransform = function (matrix) {
        const result = setTransform.apply(this, arguments);
        const entry = patterns.get(this);
        if (entry) {
            try {
                entry.matrix = DOMMatrix.fromMatrix(matrix);
            } catch (e) {
                patterns.delete(this);  // drawn as the engine draws it from now on
            }
        }
        return result;
    };
    const fill = proto.fill;
    const counts = { drawn: 0 };
    proto.fill = function () {
        const entry = patterns.get(fillStyle.get.call(this));
        if (!entry || !(this.canvas instanceof HTMLCanvasElement) || entry.source.width === 0
            || (entry.source instanceof HTMLCanvasElement && versions.get(entry.source) !== entry.version)
            || entry.source === this.canvas || composite.get.call(this) !== "source-over"
            || filter.get.call(this) !== "none" || shadowColor.get.call(this) !== "rgba(0, 0, 0, 0)")
            return fill.apply(this, arguments);
        const m = entry.matrix;
        ++counts.drawn;
        this.save();
        try {
            this.clip.apply(this, arguments);
            this.transform(m.a, m.b, m.c, m.d, m.e, m.f);
            this.drawImage(entry.source, 0, 0);
        } finally {
            this.restore();
        }
        return undefined;
    };
    // How many fills were drawn as images.
    return counts;
})();
