// The emulator's canvas renderer colours bitmaps (the glyphs of device-font text above all) by
// drawing them through an SVG colour-matrix filter. In this web engine without a GPU every such
// draw goes through the software filter path, so that a movie with a line of device text cost a
// whole processor core. A small bitmap (or a small part of a sheet of glyphs) drawn
// through that filter is coloured here instead, as the filter would (sRGB, unpremultiplied
// values), and drawn without it. The coloured copy is kept, with the pixels it was made from,
// while the same pixels come with the same matrix, until the next movie.
// A shortcut: left out of a page without shortcuts.
window.zandariColouring = !window.zandariShortcuts ? null : (function () {
    const proto = window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype;
    const filterProperty = proto && Object.getOwnPropertyDescriptor(proto, "filter");
    if (!filterProperty || !filterProperty.get || !filterProperty.set) return null;
    const getFilter = filterProperty.get, setFilter = filterProperty.set;
    const drawImage = proto.drawImage;
    // Parts up to MaxArea pixels are coloured here; at most MaxKeptPixels are kept coloured
    // (with their originals, about 16 MB).
    const MaxArea = 128 * 128, MaxKeptPixels = 2 * 1024 * 1024;
    const putImageData = proto.putImageData, clearRect = proto.clearRect;
    const reference = /^url\((['"]?)#([A-Za-z0-9_-]+)\1\)$/;
    // The filter's matrix, when the filter is nothing but one colour matrix in sRGB.
    function matrixFor(context, filter) {
        const match = reference.exec(filter);
        if (!match) return null;
        const root = context.canvas.getRootNode ? context.canvas.getRootNode() : document;
        const element = (root.getElementById ? root.getElementById(match[2]) : null) || document.getElementById(match[2]);
        if (!element || element.localName !== "filter" || element.children.length !== 1) return null;
        if (element.getAttribute("color-interpolation-filters") !== "sRGB") return null;
        const primitive = element.firstElementChild;
        if (primitive.localName !== "feColorMatrix" || (primitive.getAttribute("type") || "matrix") !== "matrix"
            || primitive.hasAttribute("in") || primitive.hasAttribute("result")) return null;
        const values = (primitive.getAttribute("values") || "").trim();
        const numbers = values.split(/[\s,]+/).map(Number);
        if (numbers.length !== 20 || numbers.some(function (n) { return !isFinite(n); })) return null;
        return { key: values, m: numbers };
    }
    // A scratch canvas to read pixels of sources that cannot be read directly.
    let scratch = null;
    function pixelsOf(source, x, y, w, h) {
        if (source instanceof HTMLCanvasElement) {
            const context = source.getContext("2d");
            if (context) return context.getImageData(x, y, w, h);
        }
        if (!scratch) scratch = document.createElement("canvas").getContext("2d");
        if (scratch.canvas.width < w || scratch.canvas.height < h) {
            scratch.canvas.width = Math.max(w, scratch.canvas.width);
            scratch.canvas.height = Math.max(h, scratch.canvas.height);
        }
        scratch.clearRect(0, 0, w, h);
        drawImage.call(scratch, source, x, y, w, h, 0, 0, w, h);
        return scratch.getImageData(0, 0, w, h);
    }
    // The coloured copies lie side by side, in rows, on sheets of their own: a canvas made and
    // drawn into for the first time costs far more than a part of one. (Pixels put into a sheet
    // that was drawn from in the same frame copy the whole sheet first, so the sheets are
    // small.) A copy too big for a sheet gets a canvas of its own.
    const SheetSize = 256, Gap = 4, MaxSheets = MaxKeptPixels / (SheetSize * SheetSize);
    const sheets = [];
    let sheet = 0, rowX = 0, rowY = 0, rowHeight = 0;
    function space(w, h) {
        if (w + Gap > SheetSize || h + Gap > SheetSize) {
            const canvas = document.createElement("canvas");
            canvas.width = w;
            canvas.height = h;
            return { context: canvas.getContext("2d"), x: 0, y: 0 };
        }
        if (rowX + w + Gap > SheetSize) { rowY += rowHeight; rowX = 0; rowHeight = 0; }
        if (rowY + h + Gap > SheetSize) { ++sheet; rowX = rowY = rowHeight = 0; }
        if (sheet >= MaxSheets) return null;
        if (!sheets[sheet]) {
            const canvas = document.createElement("canvas");
            canvas.width = canvas.height = SheetSize;
            sheets[sheet] = canvas.getContext("2d");
        }
        const at = { context: sheets[sheet], x: rowX, y: rowY };
        rowX += w + Gap;
        rowHeight = Math.max(rowHeight, h + Gap);
        return at;
    }
    // The coloured copy of an image at a free place: { canvas, x, y }, or null when the sheets are full.
    function coloured(image, m) {
        const at = space(image.width, image.height);
        if (!at) return null;
        const out = new ImageData(image.width, image.height), s = image.data, d = out.data;
        // The matrix works on values from 0 to 1; its last column is scaled to 0 … 255 here.
        const m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = 255 * m[4];
        const m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8], m9 = 255 * m[9];
        const m10 = m[10], m11 = m[11], m12 = m[12], m13 = m[13], m14 = 255 * m[14];
        const m15 = m[15], m16 = m[16], m17 = m[17], m18 = m[18], m19 = 255 * m[19];
        for (let i = 0, n = s.length; i < n; i += 4) {
            const r = s[i], g = s[i + 1], b = s[i + 2], a = s[i + 3];
            d[i] = m0 * r + m1 * g + m2 * b + m3 * a + m4;
            d[i + 1] = m5 * r + m6 * g + m7 * b + m8 * a + m9;
            d[i + 2] = m10 * r + m11 * g + m12 * b + m13 * a + m14;
            d[i + 3] = m15 * r + m16 * g + m17 * b + m18 * a + m19;
        }
        putImageData.call(at.context, out, at.x, at.y);
        return { canvas: at.context.canvas, x: at.x, y: at.y };
    }
    function same(a, b) {
        if (a.length !== b.length) return false;
        for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
        return true;
    }
    const kept = new Map();  // "w,h|matrix|pixel sum" → [{ pixels, copy: { canvas, x, y }, alive }]
    let keptPixels = 0;
    // Lets go of every coloured copy; the sheets are cleared for new ones (a copy drawn with
    // smoothing reads the pixels around it, which must be clear).
    function forgetAll() {
        if (layers) layers.all();
        for (const list of kept.values())
            for (const e of list) { e.alive = false; e.copy = null; }
        kept.clear();
        keptPixels = 0;
        for (let i = 0; i <= sheet && i < sheets.length; ++i) clearRect.call(sheets[i], 0, 0, SheetSize, SheetSize);
        sheet = rowX = rowY = rowHeight = 0;
    }
    // Which coloured copy each part of a source was last drawn with: source → "x,y,w,h|matrix"
    // → { entry, version, x, y, w, h }. A source canvas changes version whenever something draws into it or
    // its size is set, so a part drawn again from an unchanged source needs no reading of its
    // pixels. When the emulator puts new pixels over a sheet of glyphs, the parts in use are
    // compared with the new pixels there and then, and stay as they are if they did not change.
    const parts = new WeakMap();
    const versions = new WeakMap();
    const MaxPartsPerSource = 4096;
    function versionOf(source) { return versions.get(source) || 0; }
    function touched(canvas) { if (parts.has(canvas)) versions.set(canvas, versionOf(canvas) + 1); }
    // Whether an image put at (dx, dy) holds the kept pixels of the w×h part at (x, y).
    function unchangedIn(data, dx, dy, x, y, w, h, pixels) {
        const sx = x - dx, sy = y - dy;
        if (sx < 0 || sy < 0 || sx + w > data.width || sy + h > data.height) return false;
        const s = new Uint32Array(data.data.buffer, data.data.byteOffset, data.width * data.height);
        for (let row = 0; row < h; ++row) {
            const from = (sy + row) * data.width + sx;
            for (let col = 0; col < w; ++col) if (s[from + col] !== pixels[row * w + col]) return false;
        }
        return true;
    }
    for (const name of ["clearRect", "fillRect", "strokeRect", "fill", "stroke", "fillText", "strokeText",
                        "drawFocusIfNeeded", "reset"]) {
        const method = proto[name];
        if (typeof method !== "function") continue;
        proto[name] = function () {
            touched(this.canvas);
            return method.apply(this, arguments);
        };
    }
    // Setting a canvas's width or height clears it; the emulator does so before it puts a whole
    // new sheet. The version the canvas had before such a clear is noted, so that the next put
    // can still keep the parts it gives back unchanged.
    const clears = new WeakMap();
    window.zandariAroundCanvasSize(function (set) {
        return function (value) {
            if (layers) layers.before(this);  // what was drawn before the clear
            set.call(this, value);
            if (!parts.has(this)) return;
            const before = versionOf(this), clear = clears.get(this);
            versions.set(this, before + 1);
            clears.set(this, { from: clear && clear.to === before ? clear.from : before, to: before + 1 });
        };
    });
    proto.putImageData = function (data, dx, dy) {
        const canvas = this.canvas, inUse = parts.get(canvas);
        const result = putImageData.apply(this, arguments);
        if (!inUse) return result;
        const before = versionOf(canvas), clear = clears.get(canvas);
        const cleared = clear && clear.to === before ? clear.from : -1;
        versions.set(canvas, before + 1);
        if (arguments.length !== 3 || !(data instanceof ImageData) || !Number.isInteger(dx) || !Number.isInteger(dy)
            || data.data.byteOffset % 4 !== 0)
            return result;
        for (const record of inUse.values()) {
            if ((record.version !== before && record.version !== cleared) || !record.entry.alive) continue;
            const x = record.x, y = record.y, w = record.w, h = record.h;
            // A part the put leaves alone keeps its pixels, unless the canvas was cleared.
            const outside = x + w <= dx || y + h <= dy || x >= dx + data.width || y >= dy + data.height;
            if ((outside && record.version === before) || unchangedIn(data, dx, dy, x, y, w, h, record.entry.pixels))
                record.version = before + 1;
        }
        return result;
    };
    // Sources whose every change is seen here: images (which never change) and canvases drawn
    // through a 2D context.
    function tracked(source) {
        return source instanceof ImageBitmap || source.getContext("2d") !== null;
    }
    // The coloured copy of a part of a source: the one it was last drawn with if the source has
    // not changed since, else a kept one made from the same pixels, else a new one.
    function colouredPart(source, x, y, w, h, matrix) {
        const partKey = x + "," + y + "," + w + "," + h + "|" + matrix.key;
        let inUse = parts.get(source);
        const record = inUse && inUse.get(partKey);
        if (record && record.version === versionOf(source) && record.entry.alive) return record.entry;
        const pixels = new Uint32Array(pixelsOf(source, x, y, w, h).data.buffer);
        let sum = 0;
        for (let i = 0; i < pixels.length; ++i) sum = (Math.imul(sum, 31) + pixels[i]) | 0;
        const key = w + "," + h + "|" + matrix.key + "|" + sum;
        let list = kept.get(key);
        let entry = list && list.find(function (e) { return same(e.pixels, pixels); });
        if (!entry) {
            const image = new ImageData(new Uint8ClampedArray(pixels.buffer), w, h);
            let copy = keptPixels + w * h <= MaxKeptPixels ? coloured(image, matrix.m) : null;
            if (!copy) {
                forgetAll();
                list = undefined;
                copy = coloured(image, matrix.m);
            }
            entry = { pixels: pixels, alive: true, copy: copy };
            if (!list) kept.set(key, list = []);
            list.push(entry);
            keptPixels += w * h;
        }
        if (!tracked(source)) return entry;
        if (!inUse || inUse.size >= MaxPartsPerSource) parts.set(source, inUse = new Map());
        inUse.set(partKey, { entry: entry, version: versionOf(source), x: x, y: y, w: w, h: h });
        return entry;
    }
    // Drawing an image into a canvas of the page costs this web engine, when it has no GPU, a
    // round trip to its browser process each time (it asks again whether the canvas should move
    // to a GPU): about 0.2 ms of processor time per image, and a line of text is an image a
    // glyph. So the coloured copies meant for a canvas are noted, drawn together into a layer off
    // the page just big enough for them, and the layer into the canvas in one go: before anything
    // else is done with that canvas, and at the latest when the script that drew them returns.
    const layers = (function () {
        const Off = window.OffscreenCanvas, offProto = window.OffscreenCanvasRenderingContext2D
            && OffscreenCanvasRenderingContext2D.prototype;
        if (typeof Off !== "function" || !offProto || typeof queueMicrotask !== "function") return null;
        const offDraw = offProto.drawImage, offSetTransform = offProto.setTransform, offClear = offProto.clearRect;
        const getTransform = proto.getTransform, save = proto.save, restore = proto.restore;
        const resetTransform = proto.resetTransform;
        const state = function (name) {
            const d = Object.getOwnPropertyDescriptor(proto, name);
            return d && d.get && d.set ? d : null;
        };
        const alpha = state("globalAlpha"), composite = state("globalCompositeOperation");
        const smoothing = state("imageSmoothingEnabled"), quality = state("imageSmoothingQuality");
        const shadowBlur = state("shadowBlur"), shadowX = state("shadowOffsetX"), shadowY = state("shadowOffsetY");
        if (!getTransform || !save || !restore || !resetTransform || !alpha || !composite || !smoothing
            || !quality || !shadowBlur || !shadowX || !shadowY) return null;
        // One layer serves every canvas, one after another; it grows to the largest run of copies.
        let layer = null;
        const of = new WeakMap();  // canvas context → what waits to be drawn into it
        let waiting = [];          // those with something noted, in the order they were drawn into
        let scheduled = false;
        function flush() {
            scheduled = false;
            if (!waiting.length) return;
            const now = waiting;
            waiting = [];
            for (const run of now) {
                const target = run.target, items = run.items;
                const x = run.x0, y = run.y0, w = run.x1 - run.x0, h = run.y1 - run.y0;
                run.items = [];
                run.x0 = run.y0 = Infinity;
                run.x1 = run.y1 = -Infinity;
                if (w <= 0 || h <= 0) continue;
                if (!layer || layer.canvas.width < w || layer.canvas.height < h) {
                    const grown = new Off(Math.max(w, layer ? layer.canvas.width : 0), Math.max(h, layer ? layer.canvas.height : 0));
                    layer = grown.getContext("2d");
                } else {
                    offSetTransform.call(layer, 1, 0, 0, 1, 0, 0);
                    offClear.call(layer, 0, 0, w, h);
                }
                for (const i of items) {
                    offSetTransform.call(layer, i.m.a, i.m.b, i.m.c, i.m.d, i.m.e - x, i.m.f - y);
                    layer.globalAlpha = i.alpha;
                    layer.imageSmoothingEnabled = i.smoothing;
                    layer.imageSmoothingQuality = i.quality;
                    offDraw.call(layer, i.source, i.x, i.y, i.w, i.h, i.dx, i.dy, i.dw, i.dh);
                }
                save.call(target);
                try {
                    resetTransform.call(target);
                    alpha.set.call(target, 1);
                    composite.set.call(target, "source-over");
                    setFilter.call(target, "none");
                    shadowBlur.set.call(target, 0);
                    shadowX.set.call(target, 0);
                    shadowY.set.call(target, 0);
                    drawImage.call(target, layer.canvas, 0, 0, w, h, x, y, w, h);
                } finally {
                    restore.call(target);
                }
            }
        }
        // Whether a call on this context or canvas, or with this source, must come after what
        // waits to be drawn.
        function involves(a, b) {
            for (const run of waiting)
                if (run.target === a || run.target.canvas === a || (b && run.target.canvas === b)) return true;
            return false;
        }
        // Draws what waits when a call on a (a context or canvas), or with b as its source, is due.
        function before(a, b) {
            if (waiting.length && involves(a, b)) flush();
        }
        // Notes the w×h part at (x, y) of a source for the target, to (dx, dy, dw, dh) as the
        // target's state has it; false when that state cannot be copied (the caller draws).
        function draw(target, source, x, y, w, h, dx, dy, dw, dh) {
            const canvas = target.canvas;
            if (!(canvas instanceof HTMLCanvasElement) || composite.get.call(target) !== "source-over"
                || shadowBlur.get.call(target) !== 0 || shadowX.get.call(target) !== 0 || shadowY.get.call(target) !== 0)
                return false;
            const m = getTransform.call(target);
            // Where it goes on the canvas (a pixel more all round for smoothing).
            let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
            for (const [px, py] of [[dx, dy], [dx + dw, dy], [dx, dy + dh], [dx + dw, dy + dh]]) {
                const X = m.a * px + m.c * py + m.e, Y = m.b * px + m.d * py + m.f;
                if (X < x0) x0 = X;
                if (X > x1) x1 = X;
                if (Y < y0) y0 = Y;
                if (Y > y1) y1 = Y;
            }
            if (!(isFinite(x0) && isFinite(y0) && isFinite(x1) && isFinite(y1))) return false;
            let run = of.get(target);
            if (!run) of.set(target, run = { target: target, items: [], x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity });
            run.items.push({ source: source, x: x, y: y, w: w, h: h, dx: dx, dy: dy, dw: dw, dh: dh, m: m,
                             alpha: alpha.get.call(target), smoothing: smoothing.get.call(target),
                             quality: quality.get.call(target) });
            run.x0 = Math.max(0, Math.min(run.x0, Math.floor(x0) - 1));
            run.y0 = Math.max(0, Math.min(run.y0, Math.floor(y0) - 1));
            run.x1 = Math.min(canvas.width, Math.max(run.x1, Math.ceil(x1) + 1));
            run.y1 = Math.min(canvas.height, Math.max(run.y1, Math.ceil(y1) + 1));
            if (run.items.length === 1) waiting.push(run);
            if (!scheduled) {
                scheduled = true;
                queueMicrotask(flush);
            }
            return true;
        }
        // Everything that draws into a canvas with copies waiting for it, reads its pixels,
        // changes its clip or takes it as a source comes after those copies: only calls that set
        // state or build paths don't wait.
        const free = new Set(["save", "setTransform", "transform", "translate", "scale", "rotate", "resetTransform",
            "getTransform", "measureText", "createLinearGradient", "createRadialGradient", "createConicGradient",
            "createImageData", "isPointInPath", "isPointInStroke", "getContextAttributes", "getLineDash",
            "setLineDash", "beginPath", "moveTo", "lineTo", "bezierCurveTo", "quadraticCurveTo", "arc", "arcTo",
            "ellipse", "rect", "roundRect", "closePath", "constructor"]);
        const first = function (method) {
            return function () {
                before(this, arguments[0]);
                return method.apply(this, arguments);
            };
        };
        for (const p of [proto, offProto]) {
            for (const name of Object.getOwnPropertyNames(p)) {
                if (free.has(name)) continue;
                const d = Object.getOwnPropertyDescriptor(p, name);
                if (d && typeof d.value === "function") p[name] = first(d.value);
            }
        }
        for (const name of ["toDataURL", "toBlob", "transferControlToOffscreen", "captureStream"]) {
            const method = HTMLCanvasElement.prototype[name];
            if (typeof method === "function") HTMLCanvasElement.prototype[name] = first(method);
        }
        if (typeof window.createImageBitmap === "function") window.createImageBitmap = first(window.createImageBitmap);
        return {
            draw: draw,
            // Draws everything that waits (the copies it names are about to be let go).
            all: flush,
            before: before
        };
    })();
    // An image drawn straight into its canvas comes after what the layers hold.
    function direct(context, args) {
        if (layers) layers.before(context, args[0]);
        return drawImage.apply(context, args);
    }
    proto.drawImage = function (source) {
        touched(this.canvas);
        const filter = getFilter.call(this);
        if (filter === "none" || !(source instanceof HTMLCanvasElement || source instanceof ImageBitmap))
            return direct(this, arguments);
        // The part of the source drawn: the whole of it, or the rectangle the long form names.
        const n = arguments.length;
        const part = n === 9 ? [arguments[1], arguments[2], arguments[3], arguments[4]] : [0, 0, source.width, source.height];
        const x = part[0], y = part[1], w = part[2], h = part[3];
        if (!(n === 3 || n === 5 || n === 9) || !part.every(Number.isInteger) || w <= 0 || h <= 0 || w * h > MaxArea
            || x < 0 || y < 0 || x + w > source.width || y + h > source.height)
            return direct(this, arguments);
        const matrix = matrixFor(this, filter);
        if (!matrix) return direct(this, arguments);
        if (layers) layers.before(source);  // its pixels are read as they are now
        let entry;
        try {
            entry = colouredPart(source, x, y, w, h, matrix);
        } catch (e) {
            return direct(this, arguments);  // pixels that may not be read: the filter does it
        }
        const target = n === 9 ? [arguments[5], arguments[6], arguments[7], arguments[8]]
                     : n === 5 ? [arguments[1], arguments[2], arguments[3], arguments[4]]
                     : [arguments[1], arguments[2], w, h];
        const copy = entry.copy;
        if (layers && layers.draw(this, copy.canvas, copy.x, copy.y, w, h, target[0], target[1], target[2], target[3]))
            return undefined;
        if (layers) layers.before(this);
        setFilter.call(this, "none");
        try {
            return drawImage.call(this, copy.canvas, copy.x, copy.y, w, h, target[0], target[1], target[2], target[3]);
        } finally {
            setFilter.call(this, filter);
        }
    };
    return {
        // Lets go of every coloured copy (a new movie brings sheets of its own).
        forget: forgetAll
    };
})();
