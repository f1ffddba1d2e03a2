// The page side of the web back end's host (src/platform/web/WebHost.cpp).
mergeInto(LibraryManager.library, {
  // The first frame is about to be drawn: the page takes away its loading notice.
  quillow_page_started: function () {
    if (typeof Module.onGameStarted === 'function') {
      Module.onGameStarted();
    }
  },
  // The game cannot go on: the page says why in place of the game.
  quillow_page_failed: function (message) {
    var text = UTF8ToString(message);
    console.error('quillow: ' + text);
    if (typeof Module.onGameFailed === 'function') {
      Module.onGameFailed(text);
    }
  },
  // Fills the whole canvas with one colour (components 0..1).
  quillow_page_clear: function (r, g, b) {
    var canvas = Module.canvas;
    if (!canvas) {
      return;
    }
    var context = canvas.getContext('2d');
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' +
        Math.round(b * 255) + ')';
    context.fillRect(0, 0, canvas.width, canvas.height);
  },
});
