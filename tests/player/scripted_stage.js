// A stage of the test's own, drawn in animation frames the way the emulator draws its stage (a
// canvas in a shadow root, each frame covering it first and leaving its state as it found it),
// by a program of drawing steps that mostly repeats the last frame's and sometimes changes one
// step: frames that can be left out, and frames that are the last one's up to some call. Some
// steps change a source in the middle of the frame or read the stage; between frames a source
// may be drawn into, a path changed, or the stage's size set (which clears it). The choices come
// from a seeded generator, so that two pages given the same seed make the very same calls.
// Made by __makeStage(seed); __stage.next() draws the next frame.
window.__makeStage = function (seed) {
    const W = 160, H = 120;
    const host = document.createElement("div");
    document.body.appendChild(host);
    const root = host.attachShadow({ mode: "open" });
    const stage = document.createElement("canvas");
    stage.width = W; stage.height = H;
    root.appendChild(stage);
    const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    svg.innerHTML = '<filter id="tint" color-interpolation-filters="sRGB"><feColorMatrix type="matrix"'
        + ' values="1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0"/></filter>';
    root.appendChild(svg);
    const matrix = svg.querySelector("feColorMatrix");
    const ctx = stage.getContext("2d");
    const colours = ["#1f4e9c", "#c8321e", "#2a9d3c", "rgba(240, 180, 20, 0.6)", "#6a1b9a", "#000"];
    let state = seed;
    function random() { state = (state * 1103515245 + 12345) % 2147483648; return state / 2147483648; }
    function pick(n) { return Math.floor(random() * n); }
    const sources = [0, 1].map(function (i) {
        const canvas = document.createElement("canvas");
        canvas.width = 24; canvas.height = 24;
        const c = canvas.getContext("2d");
        c.fillStyle = colours[i]; c.fillRect(0, 0, 24, 24);
        c.fillStyle = colours[i + 2]; c.fillRect(6, 6, 12, 12);
        return { canvas: canvas, c: c };
    });
    const kept = new Path2D();
    kept.moveTo(10, 10); kept.lineTo(60, 20); kept.lineTo(30, 70); kept.closePath();
    const gradient = ctx.createLinearGradient(0, 0, W, 0);
    gradient.addColorStop(0, colours[0]); gradient.addColorStop(1, colours[3]);
    const Kinds = 9;
    function step() { return { kind: pick(Kinds), x: pick(W - 30), y: pick(H - 30), colour: pick(colours.length), source: pick(2) }; }
    const program = [step(), step(), step(), step(), step()];
    let wash = true;
    function run(s) {
        ctx.save();
        switch (s.kind) {
        case 0: ctx.fillStyle = colours[s.colour]; ctx.fillRect(s.x, s.y, 30, 20); break;
        case 1: {  // a path built anew for the frame
            const p = new Path2D();
            p.moveTo(s.x, s.y); p.lineTo(s.x + 30, s.y + 5); p.quadraticCurveTo(s.x + 10, s.y + 40, s.x, s.y + 25);
            ctx.fillStyle = colours[s.colour]; ctx.fill(p); break;
        }
        case 2: ctx.translate(s.x / 4, s.y / 4); ctx.fillStyle = colours[s.colour]; ctx.fill(kept); break;
        case 3: ctx.drawImage(sources[s.source].canvas, s.x, s.y); break;
        case 4: ctx.setTransform(1.5, 0.2, -0.2, 1.5, s.x, s.y); ctx.drawImage(sources[s.source].canvas, 0, 0, 24, 24, 0, 0, 20, 16); break;
        case 5: ctx.fillStyle = gradient; ctx.globalAlpha = 0.7; ctx.fillRect(s.x, s.y, 40, 25); break;
        case 6: ctx.beginPath(); ctx.rect(s.x, s.y, 40, 40); ctx.clip();
                ctx.strokeStyle = colours[s.colour]; ctx.lineWidth = 3; ctx.strokeRect(s.x - 5, s.y + 5, 30, 30); break;
        case 7:  // a bitmap coloured through the filter, its values set just before
            matrix.setAttribute("values", "0 0 0 0 " + (s.colour / 6) + " 0 1 0 0 0 0 0 0.5 0 0.2 0 0 0 1 0");
            ctx.filter = "url(#tint)"; ctx.drawImage(sources[s.source].canvas, s.x, s.y); break;
        case 8: ctx.globalCompositeOperation = "multiply"; ctx.fillStyle = colours[s.colour];
                 ctx.beginPath(); ctx.arc(s.x + 15, s.y + 15, 14, 0, 6.28); ctx.fill(); break;
        }
        ctx.restore();
    }
    // Now and then, in the middle of a frame: a source drawn into (drawn from before, maybe, and
    // after); the stage read; or a source drawn from, drawn into and drawn from again.
    function midFrame(event, s) {
        const source = sources[s.source];
        if (event === 2) ctx.drawImage(source.canvas, s.x, s.y);
        if (event !== 1) {
            source.c.fillStyle = colours[s.colour];
            source.c.fillRect(0, 0, 12, 24);
        } else {
            window.__read = Array.from(ctx.getImageData(s.x + 5, s.y + 5, 1, 1).data).join(",");
        }
        if (event === 2) ctx.drawImage(source.canvas, s.x + 20, s.y + 4);
    }
    window.__stage = {
        // The next frame: maybe something between frames, then the program (maybe changed) in an
        // animation frame; `done` turns true after it.
        next: function () {
            window.__stage.done = false;
            window.__read = undefined;
            const between = pick(16);
            if (between < 2) {
                const source = sources[between];
                source.c.fillStyle = colours[pick(colours.length)];
                source.c.fillRect(0, 12, 24, 12);
            } else if (between === 2) stage.width = W;
            else if (between === 3) kept.lineTo(20 + pick(40), 60);
            const change = pick(8);
            if (change === 1) program[pick(program.length)] = step();
            else if (change === 2 && program.length < 9) program.splice(pick(program.length + 1), 0, step());
            else if (change === 3 && program.length > 2) program.splice(pick(program.length), 1);
            if (pick(10) === 0) wash = !wash;
            const during = pick(14), at = pick(program.length), event = step();
            requestAnimationFrame(function () {
                ctx.setTransform(1, 0, 0, 1, 0, 0);
                ctx.clearRect(0, 0, W, H);
                ctx.fillStyle = "#f5f5e8";
                ctx.fillRect(0, 0, W, H);
                program.forEach(function (s, i) {
                    run(s);
                    if (i === at && during < 3) midFrame(during, event);
                });
                // A wash over the whole stage (a frame drawn over the last one's pixels, instead
                // of over the cleared stage, shows everywhere), left out now and then: a frame
                // that is the last one's calls, but fewer.
                if (wash) {
                    ctx.fillStyle = "rgba(20, 20, 60, 0.15)";
                    ctx.fillRect(0, 0, W, H);
                }
                window.__stage.done = true;
            });
        },
        done: false,
        canvas: stage,
        picture: function () { return stage.toDataURL("image/png"); }
    };
};
