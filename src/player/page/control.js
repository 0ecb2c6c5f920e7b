// The control drives the page through these calls and hears back through console lines
// "zandari:<event>:<token>" (events: frame = first frame shown, panic = the engine gave up).
window.zandari = {
    player: null,
    movie: "",
    token: 0,
    report: function (what, token) {
        console.log("zandari:" + what + ":" + token);
    },
    clear: function () {
        // Drops the movie but keeps the player element (and its engine instance) for the next.
        if (this.player) {
            this.token = -1;
            window.zandariDrawing.cancel();
            if (window.zandariClassroom) window.zandariClassroom.reset();
            this.player.style.visibility = "hidden";
            const player = this.player;
            const blank = this.blank();
            this.queue(function () { return player.ruffle().load({ data: blank, autoplay: "off" }); });
        }
        this.movie = "";
    },
    // Loads into the one player element run one after another: a load begun while the
    // previous one is still building its engine instance drops that instance's callbacks
    // from under it, and the stage stays blank.
    pending: Promise.resolve(),
    queue: function (start) {
        this.pending = this.pending.then(start).catch(function () {});
        return this.pending;
    },
    blank: function () {
        return Uint8Array.from(atob("RldTBhkAAAAwCgCgAAwBAEMC////QAAAAA=="), function (c) { return c.charCodeAt(0); });
    },
    // One player element serves every movie: loading a new movie replaces the engine's
    // instance inside it, so nothing piles up from movie to movie.
    ensurePlayer: function () {
        if (this.player) return this.player;
        const self = this;
        const player = window.RufflePlayer.newest().createPlayer();
        document.getElementById("stage").appendChild(player);
        this.player = player;
        if (window.zandariClassroom) window.zandariClassroom.attach(player);
        const root = player.shadowRoot;
        player.addEventListener("loadeddata", function () {
            const token = self.token;
            if (token < 0) return;
            const metadata = player.ruffle().metadata;
            if (metadata && metadata.frameRate > 0) window.zandariClock.advance(1000 / metadata.frameRate);
            const shown = function () { if (self.token === token) self.report("frame", token); };
            // Without a shadow root to watch, two animation frames after the metadata.
            if (root) window.zandariDrawing.whenDrawnIn(root, metadata && metadata.backgroundColor, shown);
            else requestAnimationFrame(function () { requestAnimationFrame(shown); });
        });
        if (root) {
            let panicked = false;
            new MutationObserver(function () {
                const now = !!root.querySelector("#panic");
                if (now && !panicked) self.report("panic", self.token);
                panicked = now;
            }).observe(root, { childList: true, subtree: true });
        }
        return player;
    },
    load: function (url, options, token) {
        const self = this;
        if (window.zandariColouring) window.zandariColouring.forget();
        this.token = token;
        this.movie = url;
        window.zandariDrawing.cancel();
        const player = this.ensurePlayer();
        player.dataset.scale = (options && options.scale) || "showAll";
        if (window.zandariClassroom) window.zandariClassroom.reset();
        player.style.visibility = "";
        this.queue(function () {
            // A later load or clear has taken over already: this one is skipped.
            if (self.token !== token) return null;
            return player.ruffle().load(Object.assign({ url: url }, options || {})).catch(function () {
                if (self.token === token) self.report("panic", token);
            });
        });
    },
    play: function () {
        if (this.player) this.player.ruffle().resume();
    },
    // Compiles the engine and creates its first instance on a blank one-frame movie, so that
    // the first real movie starts at once.
    warmed: false,
    warm: function () {
        const self = this;
        const player = window.RufflePlayer.newest().createPlayer();
        player.style.visibility = "hidden";
        document.body.appendChild(player);
        const blank = this.blank();
        // The engine's instance goes with its element, but not its sound: its mixer would go
        // on filling buffers with silence for as long as the page lives. Paused first, its
        // sound stops for good.
        const done = function () {
            try {
                player.ruffle().suspend();
            } catch (e) {
                // an instance that never came up has no sound either
            }
            player.remove();
            self.warmed = true;
            console.log("zandari:warm:0");
        };
        player.addEventListener("loadeddata", done);
        player.ruffle().load({ data: blank, autoplay: "on" }).catch(done);
    }
};
// A page that has a movie to play as soon as it is up (the program's start) plays it at once: a
// warming instance built beside it would only hold it up. A page left idle is warmed.
window.addEventListener("load", function () {
    setTimeout(function () { if (!window.zandari.player) window.zandari.warm(); }, 100);
});
