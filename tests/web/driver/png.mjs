// Reads the PNG files the browser's screenshots make (8-bit RGB or RGBA, not interlaced) into
// pixels, so a test can check what a picture shows.
import zlib from "node:zlib";

const kSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, pixel(x, y) -> [r, g, b, a] }; throws on anything else than the above.
export function readPng(bytes) {
    if (bytes.length < 8 || !bytes.subarray(0, 8).equals(kSignature)) {
        throw new Error("not a PNG file");
    }
    let at = 8;
    let header = null;
    const data = [];
    while (at + 8 <= bytes.length) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString("latin1", at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            header = {
                width: body.readUInt32BE(0),
                height: body.readUInt32BE(4),
                depth: body[8],
                colour: body[9],
                interlace: body[12],
            };
        } else if (type === "IDAT") {
            data.push(body);
        } else if (type === "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (header === null || header.depth !== 8 || ![2, 6].includes(header.colour) || header.interlace !== 0) {
        throw new Error(`unsupported PNG: ${JSON.stringify(header)}`);
    }
    const channels = header.colour === 6 ? 4 : 3;
    const stride = header.width * channels;
    const raw = zlib.inflateSync(Buffer.concat(data));
    if (raw.length !== (stride + 1) * header.height) {
        throw new Error(`PNG data of ${raw.length} bytes for ${header.width}x${header.height}`);
    }
    const pixels = Buffer.alloc(stride * header.height);
    for (let y = 0; y < header.height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = y * stride;
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? pixels[out + i - channels] : 0;
            const up = y > 0 ? pixels[out - stride + i] : 0;
            const upLeft = y > 0 && i >= channels ? pixels[out - stride + i - channels] : 0;
            let predictor;
            switch (filter) {
                case 0: predictor = 0; break;
                case 1: predictor = left; break;
                case 2: predictor = up; break;
                case 3: predictor = (left + up) >> 1; break;
                case 4: predictor = paeth(left, up, upLeft); break;
                default: throw new Error(`unknown PNG filter ${filter} on row ${y}`);
            }
            pixels[out + i] = (line[i] + predictor) & 0xff;
        }
    }
    return {
        width: header.width,
        height: header.height,
        pixel(x, y) {
            const i = y * stride + x * channels;
            return [pixels[i], pixels[i + 1], pixels[i + 2], channels === 4 ? pixels[i + 3] : 255];
        },
    };
}

// How many different colours a grid of samples (every `step` pixels) finds: 1 for a blank page.
export function sampledColours(picture, step = 8) {
    const seen = new Set();
    for (let y = 0; y < picture.height; y += step) {
        for (let x = 0; x < picture.width; x += step) {
            seen.add(picture.pixel(x, y).join(","));
        }
    }
    return seen.size;
}
