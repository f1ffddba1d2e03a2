// Serves one folder read-only on 127.0.0.1, on a free port the system picks: the built site as
// any static file host would (GET and HEAD, the right content types, .wasm as application/wasm
// so the browser compiles it while it streams). Nothing outside the folder is reachable.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const kTypes = new Map([
    [".html", "text/html; charset=utf-8"],
    [".js", "text/javascript; charset=utf-8"],
    [".mjs", "text/javascript; charset=utf-8"],
    [".css", "text/css; charset=utf-8"],
    [".json", "application/json"],
    [".wasm", "application/wasm"],
    [".data", "application/octet-stream"],
    [".svg", "image/svg+xml"],
    [".png", "image/png"],
    [".ttf", "font/ttf"],
    [".woff2", "font/woff2"],
    [".txt", "text/plain; charset=utf-8"],
]);

// The file a request path names inside root, or null when it names none (outside root, not a
// regular file, or not decodable). "/" and folders give their index.html.
export function resolveInside(root, requestPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(requestPath.split("?")[0].split("#")[0]);
    } catch {
        return null;
    }
    if (decoded.includes("\0")) {
        return null;
    }
    const base = path.resolve(root);
    let file = path.resolve(base, "." + path.posix.normalize("/" + decoded));
    if (file !== base && !file.startsWith(base + path.sep)) {
        return null;
    }
    try {
        // The real path too, so that a link inside the folder cannot lead out of it.
        let real = fs.realpathSync(file);
        if (fs.statSync(real).isDirectory()) {
            file = path.join(file, "index.html");
            real = fs.realpathSync(file);
        }
        const realBase = fs.realpathSync(base);
        if (real !== realBase && !real.startsWith(realBase + path.sep)) {
            return null;
        }
        return fs.statSync(real).isFile() ? real : null;
    } catch {
        return null;
    }
}

// Resolves to { url, port, close(), requests } once listening; requests lists every request as
// { path, status }.
export function serveFolder(root) {
    const requests = [];
    const server = http.createServer((request, response) => {
        response.on("finish", () => requests.push({ path: request.url, status: response.statusCode }));
        if (request.method !== "GET" && request.method !== "HEAD") {
            response.writeHead(405, { Allow: "GET, HEAD" }).end();
            return;
        }
        const file = resolveInside(root, request.url);
        if (file === null) {
            response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
            return;
        }
        const size = fs.statSync(file).size;
        response.writeHead(200, {
            "Content-Type": kTypes.get(path.extname(file).toLowerCase()) ?? "application/octet-stream",
            "Content-Length": size,
            "Cache-Control": "no-cache",
        });
        if (request.method === "HEAD") {
            response.end();
            return;
        }
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            resolve({
                url: `http://127.0.0.1:${port}/`,
                port,
                requests,
                close: () =>
                    new Promise((done) => {
                        server.closeAllConnections?.();
                        server.close(() => done());
                    }),
            });
        });
    });
}
