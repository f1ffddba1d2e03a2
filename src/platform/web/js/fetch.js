// The page side of the remote configuration fetch (src/platform/web/WebRemoteConfig.cpp): the
// browser's fetch, https only, ended by a time limit, refused past a size cap. The game polls
// each fetch's state between frames; nothing here waits.
mergeInto(LibraryManager.library, {
  $QuillowFetch: {
    next: 1,
    // id -> { state: 0 running, 1 done, 2 failed, 3 too large; bytes; error; abort }
    runs: {},
    https: function (url) {
      return /^https:\/\//.test(url);
    },
    fail: function (run, text) {
      if (run.state === 0) {
        run.state = 2;
        run.error = text;
      }
    },
  },

  quillow_fetch_start__deps: ['$QuillowFetch'],
  quillow_fetch_start: function (urlPointer, timeoutMs, maxBytes) {
    var url = UTF8ToString(urlPointer);
    var id = QuillowFetch.next++;
    var run = { state: 0, bytes: null, error: '', abort: null };
    QuillowFetch.runs[id] = run;
    if (!QuillowFetch.https(url)) {
      console.warn('quillow: not fetching "' + url + '": only https:// addresses are fetched');
      QuillowFetch.fail(run, 'only https:// addresses are fetched, not "' + url + '"');
      return id;
    }
    if (typeof fetch !== 'function' || typeof AbortController !== 'function') {
      QuillowFetch.fail(run, 'this browser cannot fetch');
      return id;
    }
    var controller = new AbortController();
    var timedOut = false;
    var timer = setTimeout(function () {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    run.abort = function () {
      clearTimeout(timer);
      controller.abort();
    };
    var tooLarge = function () {
      run.state = 3;
      controller.abort();
      throw new Error('too large');
    };
    fetch(url, { method: 'GET', credentials: 'omit', cache: 'no-store', redirect: 'follow',
                 referrerPolicy: 'no-referrer', signal: controller.signal })
      .then(function (response) {
        // A redirect may lead anywhere; only an https:// end is read.
        if (response.url && !QuillowFetch.https(response.url)) {
          throw new Error('redirected to "' + response.url + '", which is not https://');
        }
        if (!response.ok) {
          throw new Error('the server answered ' + response.status);
        }
        var declared = Number(response.headers.get('Content-Length'));
        if (declared > maxBytes) {
          tooLarge();
        }
        if (!response.body || typeof response.body.getReader !== 'function') {
          return response.arrayBuffer().then(function (buffer) {
            if (buffer.byteLength > maxBytes) {
              tooLarge();
            }
            return new Uint8Array(buffer);
          });
        }
        // Read piece by piece, so a huge body is cut off at the cap rather than held whole.
        var reader = response.body.getReader();
        var pieces = [];
        var total = 0;
        var pump = function () {
          return reader.read().then(function (step) {
            if (step.done) {
              var bytes = new Uint8Array(total);
              var at = 0;
              pieces.forEach(function (piece) {
                bytes.set(piece, at);
                at += piece.length;
              });
              return bytes;
            }
            total += step.value.length;
            if (total > maxBytes) {
              tooLarge();
            }
            pieces.push(step.value);
            return pump();
          });
        };
        return pump();
      })
      .then(function (bytes) {
        if (run.state === 0) {
          run.state = 1;
          run.bytes = bytes;
        }
      }, function (error) {
        QuillowFetch.fail(run, timedOut ? 'no answer within ' + timeoutMs / 1000 + ' s' :
                                          (error && error.message) || String(error));
      })
      .then(function () {
        clearTimeout(timer);
      });
    return id;
  },

  quillow_fetch_state__deps: ['$QuillowFetch'],
  quillow_fetch_state: function (id) {
    var run = QuillowFetch.runs[id];
    return run ? run.state : 2;
  },

  // The size in bytes of the body (done) or of the reason as UTF-8 (failed).
  quillow_fetch_length__deps: ['$QuillowFetch'],
  quillow_fetch_length: function (id) {
    var run = QuillowFetch.runs[id];
    if (!run) {
      return 0;
    }
    return run.state === 1 ? run.bytes.length : lengthBytesUTF8(run.error);
  },

  // Copies the body, or the reason with a terminator, to `to` (room for quillow_fetch_length
  // bytes and one more).
  quillow_fetch_copy__deps: ['$QuillowFetch'],
  quillow_fetch_copy: function (id, to) {
    var run = QuillowFetch.runs[id];
    if (!run) {
      return;
    }
    if (run.state === 1) {
      HEAPU8.set(run.bytes, to);
    } else {
      stringToUTF8(run.error, to, lengthBytesUTF8(run.error) + 1);
    }
  },

  // Ends a fetch still running and forgets it.
  quillow_fetch_forget__deps: ['$QuillowFetch'],
  quillow_fetch_forget: function (id) {
    var run = QuillowFetch.runs[id];
    if (run) {
      if (run.state === 0 && run.abort) {
        run.abort();
      }
      delete QuillowFetch.runs[id];
    }
  },
});
