// The emulator hands the page a string for most of its drawing calls (colours, compositing,
// filters and their values): its glue decodes each from the emulator's memory with a
// TextDecoder, a call into the web engine that costs a few microseconds however short the
// string, hundreds of times a frame. A short string of nothing but ASCII decodes here to the
// same characters (UTF-8 leaves them as they are; there is no byte-order mark among them and
// nothing that could fail), without that call. A decoder ever asked to stream keeps whatever
// it was given last: it is left to the engine.
// A shortcut: left out of a page without shortcuts.
window.zandariStrings = !window.zandariShortcuts ? null : (function () {
    const Decoder = window.TextDecoder;
    if (typeof Decoder !== "function" || typeof Decoder.prototype.decode !== "function") return null;
    const decode = Decoder.prototype.decode;
    const encoding = Object.getOwnPropertyDescriptor(Decoder.prototype, "encoding");
    if (!encoding || !encoding.get) return null;
    const MaxLength = 64;
    const plain = new WeakMap();  // decoder → whether it decodes UTF-8 and has never streamed
    const counts = { here: 0 };
    Decoder.prototype.decode = function (input) {
        if (arguments.length === 1 && input instanceof Uint8Array && input.length <= MaxLength) {
            let utf8 = plain.get(this);
            if (utf8 === undefined) {
                utf8 = encoding.get.call(this) === "utf-8";
                plain.set(this, utf8);
            }
            if (utf8) {
                const n = input.length;
                let i = 0;
                while (i < n && input[i] < 0x80) ++i;
                if (i === n) {
                    ++counts.here;
                    return String.fromCharCode.apply(null, input);
                }
            }
        } else if (arguments.length > 1) {
            const options = arguments[1];
            if (options !== null && typeof options === "object" && options.stream) plain.set(this, false);
        }
        return decode.apply(this, arguments);
    };
    // How many strings were decoded here.
    return counts;
})();
