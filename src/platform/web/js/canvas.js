// The page side of the web back end's drawing (src/platform/web/WebPainter.cpp): a whole frame
// arrives as one list of numbers and is drawn here in one call.
mergeInto(LibraryManager.library, {
  $QuillowCanvas: {
    context: null,
    images: {},      // sprite name -> Image, loading or loaded
    names: [],       // sprite number -> name
    pictures: {},    // picture number -> canvas
    // key -> { canvas, pixels, frame }, in order of last use (made on first use: a library's
    // values are written out as text when the program is linked).
    rasters: null,
    rasterPixels: 0,
    frame: 0,
    glow: null,
    warned: false,
    measure: null,
    decoder: null,
    scratch: null,
    // Tinted and sized copies are kept up to this many pixels (about 64 MB).
    kRasterBudget: 16 * 1024 * 1024,

    start: function () {
      if (!QuillowCanvas.rasters) {
        QuillowCanvas.rasters = new Map();
        QuillowCanvas.decoder = new TextDecoder('utf-8');
      }
    },
    get2d: function () {
      var canvas = Module.canvas;
      if (!canvas) {
        return null;
      }
      if (!QuillowCanvas.context || QuillowCanvas.context.canvas !== canvas) {
        QuillowCanvas.context = canvas.getContext('2d');
      }
      return QuillowCanvas.context;
    },
    font: function (pixels, bold) {
      return (bold ? 'bold ' : '') + pixels + 'px "QuillowSans", "DejaVu Sans", sans-serif';
    },
    measurer: function () {
      if (!QuillowCanvas.measure) {
        QuillowCanvas.measure = document.createElement('canvas').getContext('2d');
      }
      return QuillowCanvas.measure;
    },
    image: function (name) {
      var image = QuillowCanvas.images[name];
      if (!image) {
        image = new Image();
        image.decoding = 'async';
        image.onerror = function () { console.warn('quillow: no picture art/' + name + '.svg'); };
        image.src = 'art/' + encodeURIComponent(name) + '.svg';
        QuillowCanvas.images[name] = image;
      }
      return image;
    },
    ready: function (image) {
      return image && image.complete && image.naturalWidth > 0;
    },
    // Sizes round to about a sixteenth, so a size that keeps changing (a pulse) reuses a few.
    bucket: function (size) {
      var s = Math.max(1, Math.round(size));
      if (s < 16) {
        return s;
      }
      var step = Math.pow(2, Math.floor(Math.log2(s)) - 4);
      return Math.round(s / step) * step;
    },
    glowCanvas: function () {
      if (!QuillowCanvas.glow) {
        var size = 128;
        var canvas = document.createElement('canvas');
        canvas.width = canvas.height = size;
        var context = canvas.getContext('2d');
        var data = context.createImageData(size, size);
        for (var y = 0; y < size; ++y) {
          for (var x = 0; x < size; ++x) {
            var dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            var a = Math.pow(Math.max(0, 1 - Math.sqrt(dx * dx + dy * dy)), 1.6);
            var i = (y * size + x) * 4;
            data.data[i] = data.data[i + 1] = data.data[i + 2] = 255;
            data.data[i + 3] = Math.round(255 * a);
          }
        }
        context.putImageData(data, 0, 0);
        QuillowCanvas.glow = canvas;
      }
      return QuillowCanvas.glow;
    },
    // A copy of `source` at w x h, its colour multiplied by (r, g, b), kept while it is drawn.
    raster: function (key, source, w, h, r, g, b) {
      var entry = QuillowCanvas.rasters.get(key);
      if (entry) {
        QuillowCanvas.rasters.delete(key);
        QuillowCanvas.rasters.set(key, entry);
        entry.frame = QuillowCanvas.frame;
        return entry.canvas;
      }
      var canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      var context = canvas.getContext('2d');
      context.drawImage(source, 0, 0, w, h);
      if (r < 255 || g < 255 || b < 255) {
        context.globalCompositeOperation = 'multiply';
        context.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
        context.fillRect(0, 0, w, h);
        // Multiplying filled the clear pixels too; the picture's own alpha cuts them out again.
        context.globalCompositeOperation = 'destination-in';
        context.drawImage(source, 0, 0, w, h);
      }
      QuillowCanvas.rasters.set(key, { canvas: canvas, pixels: w * h, frame: QuillowCanvas.frame });
      QuillowCanvas.rasterPixels += w * h;
      // The least recently drawn go first; this frame's stay whatever the budget.
      for (var it = QuillowCanvas.rasters.entries(), next = it.next();
           QuillowCanvas.rasterPixels > QuillowCanvas.kRasterBudget && !next.done;
           next = it.next()) {
        var old = next.value[1];
        if (old.frame === QuillowCanvas.frame) {
          break;
        }
        QuillowCanvas.rasters.delete(next.value[0]);
        QuillowCanvas.rasterPixels -= old.pixels;
      }
      return canvas;
    },
    byte: function (v) {
      return Math.round(Math.min(1, Math.max(0, v)) * 255);
    },
  },

  // Starts loading every sprite of the art folder: names separated by newlines.
  quillow_canvas_preload__deps: ['$QuillowCanvas'],
  quillow_canvas_preload: function (names, length) {
    QuillowCanvas.start();
    var text = QuillowCanvas.decoder.decode(HEAPU8.subarray(names, names + length));
    text.split('\n').forEach(function (name) {
      if (name) {
        QuillowCanvas.image(name);
      }
    });
  },

  // A picture made by the game (RGBA bytes), kept as a canvas until it is forgotten.
  quillow_canvas_picture__deps: ['$QuillowCanvas'],
  quillow_canvas_picture: function (id, width, height, rgba) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var data = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice(),
                             width, height);
    canvas.getContext('2d').putImageData(data, 0, 0);
    QuillowCanvas.pictures[id] = canvas;
  },
  quillow_canvas_forget_picture__deps: ['$QuillowCanvas'],
  quillow_canvas_forget_picture: function (id) {
    QuillowCanvas.start();
    delete QuillowCanvas.pictures[id];
    var prefix = 'p' + id + '|';
    QuillowCanvas.rasters.forEach(function (entry, key) {
      if (key.startsWith(prefix)) {
        QuillowCanvas.rasters.delete(key);
        QuillowCanvas.rasterPixels -= entry.pixels;
      }
    });
  },

  quillow_canvas_measure__deps: ['$QuillowCanvas'],
  quillow_canvas_measure: function (text, length, pixels, bold) {
    QuillowCanvas.start();
    var context = QuillowCanvas.measurer();
    context.font = QuillowCanvas.font(pixels, bold);
    return context.measureText(QuillowCanvas.decoder.decode(HEAPU8.subarray(text, text + length)))
        .width;
  },
  // The font's ascent and descent at that size, in pixels.
  quillow_canvas_metrics__deps: ['$QuillowCanvas'],
  quillow_canvas_metrics: function (pixels, bold, out) {
    var context = QuillowCanvas.measurer();
    context.font = QuillowCanvas.font(pixels, bold);
    var m = context.measureText('Hg');
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : pixels * 0.93;
    var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : pixels * 0.24;
    HEAPF32[out >> 2] = ascent;
    HEAPF32[(out >> 2) + 1] = descent;
  },

  // The canvas's pixels in the rectangle, as RGBA bytes; 0 when the page cannot read them.
  quillow_canvas_capture__deps: ['$QuillowCanvas'],
  quillow_canvas_capture: function (x, y, width, height, out) {
    var context = QuillowCanvas.get2d();
    if (!context) {
      return 0;
    }
    try {
      var data = context.getImageData(x, y, width, height);
      HEAPU8.set(data.data, out);
      return 1;
    } catch (error) {
      console.warn('quillow: cannot read the canvas: ' + error);
      return 0;
    }
  },

  // One frame: the numbers of WebPainter's operations, and the frame's strings.
  quillow_canvas_frame__deps: ['$QuillowCanvas'],
  quillow_canvas_frame: function (commands, count, strings, length, width, height) {
    QuillowCanvas.start();
    var Q = QuillowCanvas;
    var ctx = Q.get2d();
    if (!ctx) {
      return;
    }
    var canvas = ctx.canvas;
    Q.frame++;
    var f = HEAPF32.subarray(commands >> 2, (commands >> 2) + count);
    var bytes = HEAPU8.subarray(strings, strings + length);
    var i = 0;
    function text() {
      var at = f[i++], n = f[i++];
      return Q.decoder.decode(bytes.subarray(at, at + n));
    }
    function rgba(r, g, b, a) {
      return 'rgba(' + Q.byte(r) + ',' + Q.byte(g) + ',' + Q.byte(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
    }
    var clip = null;
    // A quad's fields, read into q: what it shows, its matrix, size, part, tint and raster size.
    var q = {};
    function readQuad() {
      q.source = f[i++]; q.id = f[i++]; q.add = f[i++];
      q.a = f[i++]; q.b = f[i++]; q.c = f[i++]; q.d = f[i++]; q.e = f[i++]; q.f = f[i++];
      q.w = f[i++]; q.h = f[i++];
      q.u0 = f[i++]; q.v0 = f[i++]; q.u1 = f[i++]; q.v1 = f[i++];
      q.r = f[i++]; q.g = f[i++]; q.bl = f[i++]; q.alpha = f[i++];
      q.rw = f[i++]; q.rh = f[i++];
    }
    function drawQuad() {
      if (q.alpha <= 0) {
        return;
      }
      ctx.setTransform(q.a, q.b, q.c, q.d, q.e, q.f);
      ctx.globalAlpha = Math.min(1, q.alpha);
      ctx.globalCompositeOperation = q.add ? 'lighter' : 'source-over';
      var r = Q.byte(q.r), g = Q.byte(q.g), b = Q.byte(q.bl);
      if (q.source === 0) {
        ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
        ctx.fillRect(0, 0, q.w, q.h);
        return;
      }
      if (q.source === 4) {
        // A missing sprite: a soft box of its colour.
        ctx.fillStyle = 'rgba(' + r + ',' + g + ',' + b + ',0.92)';
        ctx.beginPath();
        if (ctx.roundRect) {
          ctx.roundRect(0, 0, q.w, q.h, Math.max(2, Math.min(q.w, q.h) * 0.22));
        } else {
          ctx.rect(0, 0, q.w, q.h);
        }
        ctx.fill();
        return;
      }
      var source = null, key = null;
      if (q.source === 1) {
        var name = Q.names[q.id];
        var image = Q.image(name);
        if (!Q.ready(image)) {
          return;
        }
        source = image;
        key = 's' + q.id;
      } else if (q.source === 2) {
        source = Q.pictures[q.id];
        key = 'p' + q.id;
      } else {
        source = Q.glowCanvas();
        key = 'g';
      }
      if (!source) {
        return;
      }
      var rw = Q.bucket(q.rw > 0 ? q.rw : q.w / Math.max(1e-6, q.u1 - q.u0));
      var rh = Q.bucket(q.rh > 0 ? q.rh : q.h / Math.max(1e-6, q.v1 - q.v0));
      var copy = Q.raster(key + '|' + rw + 'x' + rh + '|' + r + ',' + g + ',' + b, source, rw, rh,
                          r, g, b);
      var sx = q.u0 * rw, sy = q.v0 * rh;
      var sw = Math.max(1e-3, (q.u1 - q.u0) * rw), sh = Math.max(1e-3, (q.v1 - q.v0) * rh);
      ctx.drawImage(copy, sx, sy, sw, sh, 0, 0, q.w, q.h);
    }
    try {
      while (i < count) {
        var op = f[i++];
        switch (op) {
          case 1: {  // begin: bars colour, then the canvas's rectangle
            var br = f[i++], bg = f[i++], bb = f[i++]; i++;
            var cx = f[i++], cy = f[i++], cw = f[i++], ch = f[i++];
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.globalAlpha = 1;
            ctx.globalCompositeOperation = 'source-over';
            ctx.fillStyle = rgba(br, bg, bb, 1);
            ctx.fillRect(0, 0, canvas.width, canvas.height);
            ctx.imageSmoothingEnabled = true;
            ctx.imageSmoothingQuality = 'high';
            if (cw > 0 && ch > 0) {
              ctx.save();
              ctx.beginPath();
              ctx.rect(cx, cy, cw, ch);
              ctx.clip();
              clip = [cx, cy, cw, ch];
            }
            break;
          }
          case 2: {  // backdrop: sprite, fallback colour, the canvas's rectangle
            var id = f[i++];
            var fr = f[i++], fg = f[i++], fb = f[i++]; i++;
            var x = f[i++], y = f[i++], w = f[i++], h = f[i++];
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.globalAlpha = 1;
            var image = id > 0 ? Q.image(Q.names[id]) : null;
            if (Q.ready(image)) {
              var bw = Math.round(w), bh = Math.round(h);
              ctx.drawImage(Q.raster('s' + id + '|' + bw + 'x' + bh + '|255,255,255', image, bw, bh,
                                     255, 255, 255), x, y, w, h);
            } else {
              ctx.fillStyle = rgba(fr, fg, fb, 1);
              ctx.fillRect(x, y, w, h);
            }
            break;
          }
          case 3:  // quad
            readQuad();
            drawQuad();
            break;
          case 9:  // scenery: a quad around the canvas, outside its rectangle
            readQuad();
            if (clip) {
              ctx.restore();
            }
            drawQuad();
            if (clip) {
              ctx.save();
              ctx.setTransform(1, 0, 0, 1, 0, 0);
              ctx.beginPath();
              ctx.rect(clip[0], clip[1], clip[2], clip[3]);
              ctx.clip();
            }
            break;
          case 4: {  // radial: a quad cut to a polygon in output pixels
            readQuad();
            var n = f[i++];
            ctx.save();
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.beginPath();
            for (var k = 0; k < n; ++k) {
              var px = f[i++], py = f[i++];
              if (k === 0) {
                ctx.moveTo(px, py);
              } else {
                ctx.lineTo(px, py);
              }
            }
            ctx.closePath();
            ctx.clip();
            drawQuad();
            ctx.restore();
            break;
          }
          case 5: {  // text: string, size, weight, outline width, ink, opacity, ascent, matrix
            var s = text();
            var pixels = f[i++], bold = f[i++], outline = f[i++];
            var tr = f[i++], tg = f[i++], tb = f[i++], opacity = f[i++], ascent = f[i++];
            ctx.setTransform(f[i++], f[i++], f[i++], f[i++], f[i++], f[i++]);
            ctx.globalAlpha = Math.min(1, opacity);
            ctx.globalCompositeOperation = 'source-over';
            ctx.font = Q.font(pixels, bold);
            ctx.textBaseline = 'alphabetic';
            ctx.textAlign = 'left';
            if (outline > 0) {
              ctx.lineJoin = 'round';
              ctx.lineWidth = outline * 2;
              ctx.strokeStyle = rgba(tr, tg, tb, 1);
              ctx.strokeText(s, 0, ascent);
            } else {
              ctx.fillStyle = rgba(tr, tg, tb, 1);
              ctx.fillText(s, 0, ascent);
            }
            break;
          }
          case 6:  // end of the scene: drawing leaves the canvas's rectangle
            if (clip) {
              ctx.restore();
              clip = null;
            }
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.globalAlpha = 1;
            ctx.globalCompositeOperation = 'source-over';
            break;
          case 7: {  // the camera's effects over the canvas's rectangle
            var ex = f[i++], ey = f[i++], ew = f[i++], eh = f[i++];
            var passes = f[i++];
            var offsets = [];
            for (var p = 0; p < passes; ++p) {
              offsets.push(f[i++]);
            }
            var bloom = f[i++], strength = f[i++];
            var kr = f[i++], kg = f[i++], kb = f[i++]; i++;
            var glowAlpha = f[i++], glowId = f[i++];
            if (!Q.scratch) {
              Q.scratch = document.createElement('canvas');
            }
            var scratch = Q.scratch;
            if (scratch.width !== canvas.width || scratch.height !== canvas.height) {
              scratch.width = canvas.width;
              scratch.height = canvas.height;
            }
            var sc = scratch.getContext('2d');
            sc.globalCompositeOperation = 'copy';
            sc.drawImage(canvas, 0, 0);
            ctx.save();
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.beginPath();
            ctx.rect(ex, ey, ew, eh);
            ctx.clip();
            if (offsets.length > 0) {
              // Each pass lays four faint copies around the frame, further out each time.
              ctx.globalCompositeOperation = 'source-over';
              ctx.globalAlpha = 70 / 255;
              offsets.forEach(function (d) {
                ctx.drawImage(scratch, d, 0);
                ctx.drawImage(scratch, -d, 0);
                ctx.drawImage(scratch, 0, d);
                ctx.drawImage(scratch, 0, -d);
              });
            }
            if (bloom) {
              // The frame as it was, tinted, added at the bloom's strength.
              sc.globalCompositeOperation = 'multiply';
              sc.fillStyle = rgba(kr, kg, kb, 1);
              sc.fillRect(0, 0, scratch.width, scratch.height);
              ctx.globalCompositeOperation = 'lighter';
              ctx.globalAlpha = Math.min(1, strength);
              ctx.drawImage(scratch, 0, 0);
              var glow = glowId > 0 ? Q.image(Q.names[glowId]) : null;
              if (Q.ready(glow)) {
                ctx.globalCompositeOperation = 'source-over';
                ctx.globalAlpha = Math.min(1, Math.max(0, glowAlpha));
                var gw = Math.round(ew), gh = Math.round(eh);
                ctx.drawImage(Q.raster('s' + glowId + '|' + gw + 'x' + gh + '|255,255,255', glow, gw,
                                       gh, 255, 255, 255), ex, ey, ew, eh);
              }
            }
            ctx.restore();
            break;
          }
          case 8: {  // a sprite's number and name, ahead of its first use
            var number = f[i++];
            Q.names[number] = text();
            Q.image(Q.names[number]);
            break;
          }
          default:
            console.error('quillow: unknown drawing operation ' + op + ' at ' + (i - 1));
            i = count;
            break;
        }
      }
    } catch (error) {
      // A frame that cannot be drawn is skipped; the game goes on and the next frame tries again.
      if (!Q.warned) {
        Q.warned = true;
        console.error('quillow: a frame could not be drawn: ' + error);
      }
    } finally {
      // Every frame starts with nothing saved, so unwinding whatever a broken one left is safe.
      for (var depth = 0; depth < 8; ++depth) {
        ctx.restore();
      }
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
  },
});
