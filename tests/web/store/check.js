// The page side of StoreCheck.cpp.
mergeInto(LibraryManager.library, {
    store_check_quota_mode: function () {
        return location.search === '?quota' ? 1 : 0;
    },
    // True once the page has reloaded itself in this tab.
    store_check_reloaded: function () {
        return sessionStorage.getItem('quillow-store-check') === 'reloaded' ? 1 : 0;
    },
    store_check_reload: function () {
        sessionStorage.setItem('quillow-store-check', 'reloaded');
        location.reload();
    },
    store_check_title: function (text) {
        document.title = UTF8ToString(text);
    },
    // Reads IndexedDB back through the test hook and sets the title to DUMPED when it holds what
    // StoreCheck.cpp wrote, byte for byte where it matters.
    store_check_dump: function () {
        window.quillowStoreDump().then(function (entries) {
            var byKey = {};
            entries.forEach(function (e) {
                byKey[e.key] = e;
            });
            var ok = entries.length === 15 && byKey['float.nan'].hex === '3412c07f' &&
                     byKey['float.minus0'].hex === '00000080' &&
                     byKey['int.min'].value === -2147483648 &&
                     byKey['string.emoji'].value === '\u{1f33d} corn' &&
                     byKey['string.nul'].hex === '61006200' &&
                     byKey['float.0.1'].kind === 'float' && byKey['float.0.1'].hex === 'cdcccc3d';
            document.title = ok ? 'DUMPED' : 'FAIL dump: ' + JSON.stringify(entries.slice(0, 4));
        }, function (error) {
            document.title = 'FAIL dump: ' + error;
        });
    },
    store_check_dumped: function () {
        return document.title === 'DUMPED' ? 1 : 0;
    },
    // What a newer page in another tab does: it opens the database at a higher version, which
    // closes this page's connection and leaves it a version it cannot open.
    store_check_take_over: function () {
        var request = indexedDB.open('quillow', 2);
        request.onsuccess = function () {
            request.result.close();
            Module['storeCheckTakenOver'] = true;
        };
    },
    store_check_taken_over: function () {
        return Module['storeCheckTakenOver'] ? 1 : 0;
    },
});
