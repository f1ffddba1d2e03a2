// The page side of the game's sound (src/platform/web/WebAudio.cpp): a Web Audio context made at
// the player's first gesture, pulling the game's mixer through a script processor on the page's
// thread, and a worker that synthesises the clips.
mergeInto(LibraryManager.library, {
  $QuillowAudio: {
    // The mixer's rate; a context that runs at another is fed through a linear resampler.
    rate: 44100,
    context: null,
    node: null,
    worker: null,
    paused: false,
    muted: false,
    framesMixed: 0,
    peak: 0,
    blockMs: 0,
    failure: '',
    // The resampler's mixed frames not yet passed (stereo, starting with one of silence), and
    // where the next output frame lies after the first of them.
    queue: new Float32Array(2),
    queued: 1,
    phase: 0,
    gestureEvents: ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'],

    wanted: function () {
      return !QuillowAudio.paused && !QuillowAudio.muted;
    },
    // Suspends or resumes the context to match the game's pause and the player's mute.
    apply: function () {
      var context = QuillowAudio.context;
      if (!context || context.state === 'closed') {
        return;
      }
      // A pause or mute asked for while a resume was under way (or the other way round) is made
      // once that has settled; only the opposite change, so a browser that holds the sound back
      // is never asked again and again.
      if (QuillowAudio.wanted()) {
        if (context.state !== 'running') {
          context.resume().then(function () {
            if (!QuillowAudio.wanted()) {
              QuillowAudio.apply();
            }
          }, function (error) {
            console.warn('quillow: the sound did not resume: ' + error);
          });
        }
      } else if (context.state === 'running') {
        context.suspend().then(function () {
          if (QuillowAudio.wanted()) {
            QuillowAudio.apply();
          }
        }, function () {});
      }
    },
    // Browsers let sound start only inside a gesture: the context is made at the first one and
    // resumed at later ones should the browser have held it back.
    gesture: function () {
      if (!QuillowAudio.context && !QuillowAudio.failure) {
        QuillowAudio.create();
      }
      QuillowAudio.apply();
    },
    create: function () {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        QuillowAudio.failure = 'this browser has no Web Audio';
        console.warn('quillow: ' + QuillowAudio.failure + '; the game plays silently');
        return;
      }
      var context;
      try {
        context = new Context({ sampleRate: QuillowAudio.rate, latencyHint: 'interactive' });
      } catch (error) {
        try {
          context = new Context();
        } catch (again) {
          QuillowAudio.failure = 'no audio context: ' + again;
          console.warn('quillow: ' + QuillowAudio.failure + '; the game plays silently');
          return;
        }
      }
      // 2048 frames (46 ms at 44.1 kHz) ride out a frame that runs long without a gap.
      var node = context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = QuillowAudio.process;
      node.connect(context.destination);
      QuillowAudio.context = context;
      QuillowAudio.node = node;
    },
    process: function (event) {
      var started = performance.now();
      QuillowAudio.fill(event);
      // The work of one block on the page's thread, averaged over the last 32 or so.
      QuillowAudio.blockMs += (performance.now() - started - QuillowAudio.blockMs) / 32;
    },
    fill: function (event) {
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      var frames = left.length;
      if (!QuillowAudio.wanted()) {
        left.fill(0);
        right.fill(0);
        return;
      }
      var step = QuillowAudio.rate / QuillowAudio.context.sampleRate;
      var i;
      if (step === 1) {
        var at = Module['_quillow_audio_mix'](frames) >> 2;
        if (at === 0) {
          left.fill(0);
          right.fill(0);
          return;
        }
        // Read after the call: mixing may have grown the memory and replaced the view.
        var heap = HEAPF32;
        for (i = 0; i < frames; ++i) {
          left[i] = heap[at + 2 * i];
          right[i] = heap[at + 2 * i + 1];
        }
        QuillowAudio.listen(left, right);
      } else {
        // Output frame i lies at phase + i * step in the queue of mixed frames, between two of
        // them; the frames passed are dropped, the one under the next block's start kept.
        var last = QuillowAudio.phase + (frames - 1) * step;
        var drop = Math.floor(QuillowAudio.phase + frames * step);
        var needed = Math.max(Math.floor(last) + 2, drop + 1);
        var queue = QuillowAudio.queue;
        if (queue.length < 2 * needed) {
          var bigger = new Float32Array(4 * needed);
          bigger.set(queue.subarray(0, 2 * QuillowAudio.queued));
          queue = QuillowAudio.queue = bigger;
        }
        if (QuillowAudio.queued < needed) {
          var more = needed - QuillowAudio.queued;
          var from = Module['_quillow_audio_mix'](more) >> 2;
          if (from === 0) {
            left.fill(0);
            right.fill(0);
            return;
          }
          queue.set(HEAPF32.subarray(from, from + 2 * more), 2 * QuillowAudio.queued);
          QuillowAudio.queued = needed;
        }
        for (i = 0; i < frames; ++i) {
          var t = QuillowAudio.phase + i * step;
          var k = Math.floor(t);
          var f = t - k;
          left[i] = queue[2 * k] + (queue[2 * k + 2] - queue[2 * k]) * f;
          right[i] = queue[2 * k + 1] + (queue[2 * k + 3] - queue[2 * k + 1]) * f;
        }
        QuillowAudio.listen(left, right);
        queue.copyWithin(0, 2 * drop, 2 * QuillowAudio.queued);
        QuillowAudio.queued -= drop;
        QuillowAudio.phase += frames * step - drop;
      }
      QuillowAudio.framesMixed += frames;
    },
    // The loudest sample sent to the speakers so far, so a test can tell sound from silence.
    listen: function (left, right) {
      var peak = QuillowAudio.peak;
      for (var i = 0; i < left.length; ++i) {
        peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
      }
      QuillowAudio.peak = peak;
    },
    // What the browser test checks: the context's state and whether the mixer is being pulled.
    describe: function () {
      var clips = Module['_quillow_audio_clips']();
      return {
        state: QuillowAudio.context ? QuillowAudio.context.state : 'none',
        sampleRate: QuillowAudio.context ? QuillowAudio.context.sampleRate : 0,
        framesMixed: QuillowAudio.framesMixed,
        peak: QuillowAudio.peak,
        blockMs: QuillowAudio.blockMs,
        clips: Math.abs(clips),
        ready: clips > 0,
        paused: QuillowAudio.paused,
        muted: QuillowAudio.muted,
        failure: QuillowAudio.failure,
      };
    },
  },

  quillow_audio_open__deps: ['$QuillowAudio'],
  quillow_audio_open: function (sampleRate) {
    QuillowAudio.rate = sampleRate;
    QuillowAudio.gestureEvents.forEach(function (type) {
      window.addEventListener(type, QuillowAudio.gesture, true);
    });
    // M, from the page's keys: the game's sound off or back on for this run.
    Module.toggleMute = function () {
      QuillowAudio.muted = !QuillowAudio.muted;
      QuillowAudio.apply();
    };
    Module.quillowAudio = QuillowAudio.describe;
  },

  quillow_audio_set_paused__deps: ['$QuillowAudio'],
  quillow_audio_set_paused: function (paused) {
    QuillowAudio.paused = paused !== 0;
    QuillowAudio.apply();
  },

  quillow_audio_close__deps: ['$QuillowAudio'],
  quillow_audio_close: function () {
    QuillowAudio.gestureEvents.forEach(function (type) {
      window.removeEventListener(type, QuillowAudio.gesture, true);
    });
    if (QuillowAudio.worker) {
      QuillowAudio.worker.terminate();
      QuillowAudio.worker = null;
    }
    if (QuillowAudio.context) {
      QuillowAudio.node.disconnect();
      QuillowAudio.context.close().catch(function () {});
      QuillowAudio.context = null;
    }
  },

  // Starts the worker that synthesises the clips; 0 when there can be none.
  quillow_audio_synthesise__deps: ['$QuillowAudio'],
  quillow_audio_synthesise: function (sampleRate) {
    if (typeof Worker !== 'function') {
      return 0;
    }
    var worker;
    try {
      var script = typeof locateFile === 'function' ? locateFile('quillow-synth.js') :
                                                      'quillow-synth.js';
      worker = new Worker(script + '#' + sampleRate);
    } catch (error) {
      console.warn('quillow: no sound worker: ' + error);
      return 0;
    }
    QuillowAudio.worker = worker;
    worker.onmessage = function (event) {
      var message = event.data;
      if (message.samples) {
        var at = Module['_quillow_audio_stage'](message.samples.length) >> 2;
        if (at === 0) {
          return;  // the game's sound is gone; nothing to write into
        }
        HEAPF32.set(message.samples, at);
        Module['ccall']('quillow_audio_add_staged', null, ['string'], [message.name]);
      } else if (message.done) {
        worker.terminate();
        QuillowAudio.worker = null;
        Module['_quillow_audio_synthesis_ended'](1);
      }
    };
    worker.onerror = function (event) {
      event.preventDefault();
      console.warn('quillow: the sound worker failed: ' + (event.message || 'no reason given'));
      worker.terminate();
      QuillowAudio.worker = null;
      Module['_quillow_audio_synthesis_ended'](0);
    };
    return 1;
  },
});
