// The host page's settings: the emulator's configuration, and whether the page's drawing
// shortcuts are used. The page loads one module per concern, in this order: settings,
// fetching (the program's URL scheme and drive C:), strings (the emulator's short strings
// decoded without a call into the web engine), canvassize, colouring (glyphs coloured
// without the software filter), patterns (bitmap fills drawn as images), stillframes (frames
// that draw what is on screen already are not drawn again), firstframe (when a movie's first
// frame is on screen), clock (the emulator's time stamps), then the emulator, the classroom
// tools and control (the calls the program makes).
//
// Opened as host.html?shortcuts=off the page draws every frame as the emulator asks, with
// none of its shortcuts; with stillframes=off it leaves out only the still frames. The same
// movie drawn these ways is compared by the tests.
(function () {
    const query = new URLSearchParams(window.location.search);
    window.zandariShortcuts = query.get("shortcuts") !== "off";
    window.zandariStillShortcut = window.zandariShortcuts && query.get("stillframes") !== "off";
})();

window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
    polyfills: false,
    publicPath: "zandari://local/app/ruffle/",
    splashScreen: false,
    unmuteOverlay: "hidden",
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    favorFlash: false,
    letterbox: "off",
    logLevel: "error",
    allowScriptAccess: false,
    openUrlMode: "allow",
    upgradeToHttps: false,
    allowFullscreen: false,
    // Text in device fonts (宋体, 黑体, SimSun, …) is drawn by the web engine with the system's
    // fonts (the program's font configuration maps the Windows names); the engine's own font is
    // Latin only. No font file is loaded here, so start-up time and memory stay as they are. The
    // engine keeps its own font for the generic families _sans, _serif and _typewriter in this
    // mode (defaultFonts is not consulted), so the file server hands movies over with those
    // fonts renamed.
    deviceFontRenderer: "canvas"
};
// The emulator tries two kinds of WebGL before its canvas renderer, for every movie; where the
// web engine has no GPU, each try fails (3 to 14 ms for the three, and two error reports). Where
// this page can make no WebGL context, the emulator goes to its canvas renderer at once.
(function () {
    const canvas = document.createElement("canvas");
    const gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
    if (!gl) {
        window.RufflePlayer.config.preferredRenderer = "canvas";
        return;
    }
    const lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
})();

// The engine asks for gamepads at every frame, which keeps a thread of the program polling the
// system's gamepads 60 times a second. Lessons take no gamepad (the engine maps none to keys
// here): none is reported, and nothing polls.
if (typeof navigator.getGamepads === "function") navigator.getGamepads = function () { return []; };
