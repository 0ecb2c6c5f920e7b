// The engine can't fetch() from the program's own URL scheme; XMLHttpRequest can. Route
// fetches of that scheme through XHR and hand back a Response that looks like a fetched one.
// A response made from the bytes copies them, and reading it copies them again: 30 ms for the
// emulator's 14 MB of WebAssembly before it could be compiled. The WebAssembly is handed over in
// a stream of the bytes as they came.
(function () {
    function asItCame(data) {
        if (!data || typeof ReadableStream !== "function") return data;
        return new ReadableStream({
            start: function (controller) {
                controller.enqueue(new Uint8Array(data));
                controller.close();
            }
        });
    }
    // An absolute path on drive C: ("C:\\Program Files\\…", as the lessons' scripts name files) is
    // the same file on the program's drive; no ".." may climb out of it.
    function onDriveC(url) {
        let path;
        try { path = decodeURIComponent(url.href.slice(2)); } catch (e) { return null; }
        const parts = path.split(/[\\/]+/).filter(function (p) { return p !== "" && p !== "."; });
        if (parts.length === 0 || parts.indexOf("..") >= 0) return null;
        return new URL("zandari://local/c/" + parts.map(encodeURIComponent).join("/"));
    }
    const nativeFetch = window.fetch.bind(window);
    window.fetch = function (input, init) {
        let url = new URL(typeof input === "string" ? input : (input.url || String(input)), document.baseURI);
        if (url.protocol === "c:") {
            url = onDriveC(url);
            if (!url) return Promise.reject(new TypeError("Failed to fetch"));
        }
        if (url.protocol !== "zandari:") {
            return nativeFetch(input, init);
        }
        return new Promise(function (resolve, reject) {
            const xhr = new XMLHttpRequest();
            xhr.open((init && init.method) || "GET", url.href, true);
            xhr.responseType = "arraybuffer";
            xhr.onload = function () {
                const headers = new Headers();
                const type = xhr.getResponseHeader("Content-Type");
                if (type) headers.set("Content-Type", type);
                const status = xhr.status || 200;
                const body = status === 204 ? null : type === "application/wasm" ? asItCame(xhr.response) : xhr.response;
                const response = new Response(body, { status: status, headers: headers });
                Object.defineProperty(response, "url", { value: url.href });
                resolve(response);
            };
            xhr.onerror = function () { reject(new TypeError("Failed to fetch " + url.href)); };
            xhr.send();
        });
    };
})();
