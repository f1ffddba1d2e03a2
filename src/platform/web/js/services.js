// The page side of the platform services (src/platform/web/WebServices.cpp): clipboard, links,
// the share sheet, vibration, reminders shown as notifications, and what the device is.
mergeInto(LibraryManager.library, {
  $QuillowServices: {
    // The text the player last pasted into the page, or the game last copied: offered in the
    // import box so that a paste a moment ago needs only a confirmation.
    lastText: '',
    reminders: [],
    refreshRate: 60,
    // A text the game frees with free().
    newText: function (text) {
      var length = lengthBytesUTF8(text) + 1;
      var at = _malloc(length);
      stringToUTF8(text, at, length);
      return at;
    },
    // Measures the display's refresh from the page's own frames: the median of 30 intervals,
    // put on the common rate it is within 5 % of.
    measureRefresh: function () {
      if (typeof requestAnimationFrame !== 'function') {
        return;
      }
      var times = [];
      var step = function (now) {
        times.push(now);
        if (times.length <= 30) {
          requestAnimationFrame(step);
          return;
        }
        var gaps = [];
        for (var i = 1; i < times.length; ++i) {
          gaps.push(times[i] - times[i - 1]);
        }
        gaps.sort(function (a, b) { return a - b; });
        var hz = 1000 / gaps[gaps.length >> 1];
        if (!(hz > 0) || !isFinite(hz)) {
          return;
        }
        var rounded = Math.round(hz);
        [30, 48, 50, 60, 72, 75, 90, 100, 120, 144, 165, 240].forEach(function (rate) {
          if (Math.abs(hz - rate) <= rate * 0.05) {
            rounded = rate;
          }
        });
        QuillowServices.refreshRate = rounded;
      };
      requestAnimationFrame(step);
    },
    download: function (blob, name) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.rel = 'noopener';
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      document.body.removeChild(link);
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    },
    copy: function (text) {
      QuillowServices.lastText = text;
      if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
        navigator.clipboard.writeText(text).catch(function (error) {
          console.warn('quillow: the clipboard refused the text: ' + error);
        });
        return true;
      }
      // Outside a secure context (a plain http:// host) only the older copy command is there.
      var box = document.createElement('textarea');
      box.value = text;
      box.setAttribute('readonly', '');
      box.style.position = 'fixed';
      box.style.opacity = '0';
      document.body.appendChild(box);
      box.select();
      var copied = false;
      try {
        copied = document.execCommand('copy');
      } catch (error) {
        copied = false;
      }
      document.body.removeChild(box);
      var canvas = Module.canvas;
      if (canvas) {
        canvas.focus();
      }
      return copied;
    },
  },

  quillow_services_open__deps: ['$QuillowServices'],
  quillow_services_open: function () {
    document.addEventListener('paste', function (event) {
      var data = event.clipboardData || window.clipboardData;
      var text = data ? data.getData('text') : '';
      if (text) {
        QuillowServices.lastText = text;
      }
    });
    QuillowServices.measureRefresh();
    // For the browser test: the sound's state, and a configuration fetch like the game's of any
    // address, answered with its outcome ({ok, error, bytes}).
    window.quillowServices = {
      audio: function () {
        return typeof Module.quillowAudio === 'function' ? Module.quillowAudio() : null;
      },
      fetchConfig: function (url, timeoutSeconds) {
        Module['ccall']('quillow_services_probe_fetch', null, ['string', 'number'],
                        [url, timeoutSeconds || 0]);
        return new Promise(function (resolve) {
          var poll = function () {
            var text = Module['ccall']('quillow_services_probe_take', 'string', [], []);
            if (text) {
              resolve(JSON.parse(text));
            } else {
              setTimeout(poll, 20);
            }
          };
          poll();
        });
      },
    };
  },

  // 1 when the text went to the clipboard to be written.
  quillow_clipboard_write__deps: ['$QuillowServices'],
  quillow_clipboard_write: function (text) {
    return QuillowServices.copy(UTF8ToString(text)) ? 1 : 0;
  },

  // A page cannot read the clipboard at once, so the player pastes into a box; nothing (0) when
  // the box was cancelled.
  quillow_clipboard_prompt__deps: ['$QuillowServices', 'malloc'],
  quillow_clipboard_prompt: function () {
    if (typeof window.prompt !== 'function') {
      return 0;
    }
    var text = window.prompt('Paste your exported save here, then press OK.',
                             QuillowServices.lastText);
    return text ? QuillowServices.newText(text) : 0;
  },

  // Opens a mail link with the mail program, a web page in a new tab that cannot reach back
  // into the game's (noopener).
  quillow_open_address: function (address) {
    var url = UTF8ToString(address);
    if (/^mailto:/.test(url)) {
      var link = document.createElement('a');
      link.href = url;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      document.body.removeChild(link);
      return 1;
    }
    if (!/^https?:\/\//.test(url)) {
      return 0;
    }
    window.open(url, '_blank', 'noopener,noreferrer');
    return 1;
  },

  // The share sheet where the browser has one, with the picture if it takes files; otherwise the
  // picture is downloaded and the message copied. 1 shared with the picture, 2 shared without,
  // 3 downloaded, 4 only the message copied, 0 nothing done.
  quillow_share__deps: ['$QuillowServices'],
  quillow_share: function (subject, text, bytes, length, name) {
    var title = UTF8ToString(subject);
    var message = UTF8ToString(text);
    var fileName = UTF8ToString(name);
    var picture = length > 0 ? new Blob([HEAPU8.slice(bytes, bytes + length)],
                                        { type: 'image/png' }) : null;
    var data = { text: message };
    if (title) {
      data.title = title;
    }
    // Without a share sheet, or when the browser refuses it (not the player closing it), the
    // picture is downloaded and the message copied.
    var handOver = function () {
      var copied = QuillowServices.copy(title ? title + '\n' + message : message);
      if (picture) {
        QuillowServices.download(picture, fileName);
        return 3;
      }
      return copied ? 4 : 0;
    };
    var shared = function (how) {
      navigator.share(data).catch(function (error) {
        if (error && error.name === 'AbortError') {
          console.info('quillow: the share sheet was closed');
        } else {
          console.warn('quillow: the share sheet refused (' + error + '); handing over instead');
          handOver();
        }
      });
      return how;
    };
    if (typeof navigator.share === 'function') {
      if (picture && typeof File === 'function' && typeof navigator.canShare === 'function') {
        var file = new File([picture], fileName, { type: 'image/png' });
        if (navigator.canShare({ files: [file] })) {
          data.files = [file];
          return shared(1);
        }
      } else if (!picture) {
        return shared(2);
      }
    }
    return handOver();
  },

  quillow_vibrate: function (ms) {
    if (typeof navigator.vibrate === 'function') {
      navigator.vibrate(ms);
    }
  },

  // A reminder is shown while the page is open, and only when the player already allowed the
  // page's notifications: the game never asks for them by itself.
  quillow_notify_schedule__deps: ['$QuillowServices'],
  quillow_notify_schedule: function (delayMs, title, body) {
    if (typeof Notification !== 'function' || Notification.permission !== 'granted') {
      return 0;
    }
    var heading = UTF8ToString(title);
    var text = UTF8ToString(body);
    var icon = document.querySelector('link[rel~="icon"]');
    // Timers run at most 2^31 - 1 ms ahead; a later reminder is left to the schedule file.
    if (!(delayMs >= 0 && delayMs <= 2147483647)) {
      return 0;
    }
    QuillowServices.reminders.push(setTimeout(function () {
      try {
        new Notification(heading, { body: text, icon: icon ? icon.href : undefined });
      } catch (error) {
        console.warn('quillow: the reminder could not be shown: ' + error);
      }
    }, delayMs));
    return 1;
  },

  quillow_notify_cancel_all__deps: ['$QuillowServices'],
  quillow_notify_cancel_all: function () {
    QuillowServices.reminders.forEach(clearTimeout);
    QuillowServices.reminders = [];
  },

  // The browser's description (its user agent); the screen's size in device pixels and the
  // display's refresh rate go to the given places.
  quillow_device_describe__deps: ['$QuillowServices', 'malloc'],
  quillow_device_describe: function (width, height, refresh) {
    var ratio = window.devicePixelRatio || 1;
    var screenObject = window.screen || {};
    HEAP32[width >> 2] = Math.round((screenObject.width || 0) * ratio);
    HEAP32[height >> 2] = Math.round((screenObject.height || 0) * ratio);
    HEAP32[refresh >> 2] = QuillowServices.refreshRate;
    return QuillowServices.newText(navigator.userAgent || 'a web browser');
  },
});
