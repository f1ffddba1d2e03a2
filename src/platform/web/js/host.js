// The page side of the web back end's host (src/platform/web/WebHost.cpp).
mergeInto(LibraryManager.library, {
  // The first frame is about to be drawn: the page takes away its loading notice.
  quillow_page_started: function () {
    if (typeof Module.onGameStarted === 'function') {
      Module.onGameStarted();
    }
  },
  // Whether the page's address asks for the developer tools (?developer).
  quillow_page_developer: function () {
    return new URLSearchParams(location.search).has('developer') ? 1 : 0;
  },
  // The game cannot go on: the page says why in place of the game.
  quillow_page_failed: function (message) {
    var text = UTF8ToString(message);
    console.error('quillow: ' + text);
    if (typeof Module.onGameFailed === 'function') {
      Module.onGameFailed(text);
    }
  },
});
