// A WebSocket client of just what the browser's debugging endpoint needs (RFC 6455 over plain
// TCP on the loopback): the opening handshake, masked text frames out, text frames in (also
// fragmented and of any length), ping answered, close. Node's own WebSocket is experimental in
// the versions Debian ships, and this keeps the tests free of any download.
import { createHash, randomBytes } from "node:crypto";
import net from "node:net";

const kAcceptSuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

export class WebSocketClient {
    // Connects to ws://host:port/path. Resolves once the server has accepted the upgrade.
    static connect(url, { timeoutMs = 10000 } = {}) {
        const target = new URL(url);
        if (target.protocol !== "ws:") {
            return Promise.reject(new Error(`only ws: addresses are supported, not ${url}`));
        }
        return new Promise((resolve, reject) => {
            const key = randomBytes(16).toString("base64");
            const socket = net.connect({ host: target.hostname, port: Number(target.port) });
            const timer = setTimeout(() => {
                socket.destroy();
                reject(new Error(`no WebSocket handshake from ${url} in ${timeoutMs} ms`));
            }, timeoutMs);
            let head = Buffer.alloc(0);
            const onData = (chunk) => {
                head = Buffer.concat([head, chunk]);
                const end = head.indexOf("\r\n\r\n");
                if (end < 0) {
                    return;
                }
                socket.off("data", onData);
                clearTimeout(timer);
                const lines = head.subarray(0, end).toString("latin1").split("\r\n");
                const headers = new Map();
                for (const line of lines.slice(1)) {
                    const colon = line.indexOf(":");
                    if (colon > 0) {
                        headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
                    }
                }
                const expected = createHash("sha1").update(key + kAcceptSuffix).digest("base64");
                if (!/^HTTP\/1\.1 101\b/.test(lines[0]) || headers.get("sec-websocket-accept") !== expected) {
                    socket.destroy();
                    reject(new Error(`WebSocket upgrade refused by ${url}: ${lines[0]}`));
                    return;
                }
                resolve(new WebSocketClient(socket, head.subarray(end + 4)));
            };
            socket.on("data", onData);
            socket.once("error", (error) => {
                clearTimeout(timer);
                reject(error);
            });
            socket.write(
                `GET ${target.pathname}${target.search} HTTP/1.1\r\n` +
                    `Host: ${target.host}\r\n` +
                    "Upgrade: websocket\r\nConnection: Upgrade\r\n" +
                    `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
            );
        });
    }

    constructor(socket, rest) {
        this.socket = socket;
        this.buffer = Buffer.alloc(0);
        this.fragments = [];
        this.onmessage = () => {};
        this.onclose = () => {};
        this.closed = false;
        this.closing = false;
        socket.on("data", (chunk) => this.#receive(chunk));
        socket.on("close", () => this.#closed());
        socket.on("error", () => this.#closed());
        if (rest.length > 0) {
            this.#receive(rest);
        }
    }

    send(text) {
        if (this.closed) {
            throw new Error("the WebSocket is closed");
        }
        this.socket.write(WebSocketClient.frame(0x1, Buffer.from(text, "utf8")));
    }

    close() {
        if (!this.closed && !this.closing) {
            this.closing = true;
            this.socket.write(WebSocketClient.frame(0x8, Buffer.alloc(0)));
            this.socket.end();
        }
    }

    // One final, masked frame (every frame a client sends is masked).
    static frame(opcode, payload) {
        const length = payload.length;
        const header = length < 126 ? Buffer.alloc(2) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
        header[0] = 0x80 | opcode;
        if (length < 126) {
            header[1] = 0x80 | length;
        } else if (length < 65536) {
            header[1] = 0x80 | 126;
            header.writeUInt16BE(length, 2);
        } else {
            header[1] = 0x80 | 127;
            header.writeBigUInt64BE(BigInt(length), 2);
        }
        const mask = randomBytes(4);
        const body = Buffer.alloc(length);
        for (let i = 0; i < length; ++i) {
            body[i] = payload[i] ^ mask[i & 3];
        }
        return Buffer.concat([header, mask, body]);
    }

    #receive(chunk) {
        this.buffer = this.buffer.length === 0 ? chunk : Buffer.concat([this.buffer, chunk]);
        for (;;) {
            if (this.buffer.length < 2) {
                return;
            }
            const fin = (this.buffer[0] & 0x80) !== 0;
            const opcode = this.buffer[0] & 0x0f;
            const masked = (this.buffer[1] & 0x80) !== 0;
            let length = this.buffer[1] & 0x7f;
            let at = 2;
            if (length === 126) {
                if (this.buffer.length < 4) {
                    return;
                }
                length = this.buffer.readUInt16BE(2);
                at = 4;
            } else if (length === 127) {
                if (this.buffer.length < 10) {
                    return;
                }
                length = Number(this.buffer.readBigUInt64BE(2));
                at = 10;
            }
            const maskAt = at;
            if (masked) {
                at += 4;
            }
            if (this.buffer.length < at + length) {
                return;
            }
            let payload = this.buffer.subarray(at, at + length);
            if (masked) {
                const mask = this.buffer.subarray(maskAt, maskAt + 4);
                payload = Buffer.from(payload.map((byte, i) => byte ^ mask[i & 3]));
            }
            this.buffer = this.buffer.subarray(at + length);
            this.#frame(fin, opcode, payload);
        }
    }

    #frame(fin, opcode, payload) {
        if (opcode === 0x8) {
            this.close();
            return;
        }
        if (opcode === 0x9) {
            const pong = WebSocketClient.frame(0xa, payload);
            this.socket.write(pong);
            return;
        }
        if (opcode === 0xa) {
            return;
        }
        // Text, binary or a continuation of either.
        this.fragments.push(Buffer.from(payload));
        if (fin) {
            const whole = Buffer.concat(this.fragments);
            this.fragments = [];
            this.onmessage(whole.toString("utf8"));
        }
    }

    #closed() {
        if (!this.closed) {
            this.closed = true;
            this.onclose();
        }
    }
}
