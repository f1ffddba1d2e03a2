// The C++ side of the saved game's storage (src/platform/web/WebPrefStore.cpp): reading what the
// start-up step (pre/storage.js) loaded, and one IndexedDB transaction per commit. Strings cross
// as bytes; nothing here reads or writes a C string.
mergeInto(LibraryManager.library, {
    // 0: the store was read; 1: the browser keeps nothing for the page; 2: a save is there but
    // could not be read.
    quillow_store_status: function () {
        var status = Module['quillowStorage'].status;
        return status === 'ready' ? 0 : status === 'unreadable' ? 2 : 1;
    },

    // 0: this tab holds the save; 1: another tab does; 2: the browser has no save lock.
    quillow_store_lock: function () {
        var lock = Module['quillowStorage'].lock;
        return lock === 'held' ? 0 : lock === 'elsewhere' ? 1 : 2;
    },

    // Copies as much of a text as fits into [buffer, buffer + capacity) as UTF-8 and returns its
    // whole length in bytes.
    quillow_store_copy_text: function (which, ticket, buffer, capacity) {
        var storage = Module['quillowStorage'];
        var text = which === 0 ? storage.problem : which === 1 ? storage.dataRoot
                 : (storage.tickets[ticket] && storage.tickets[ticket].error) || '';
        var bytes = new TextEncoder().encode(text);
        HEAPU8.set(bytes.subarray(0, Math.min(bytes.length, capacity)), buffer);
        return bytes.length;
    },

    quillow_store_loaded_count: function () {
        return Module['quillowStorage'].loaded.length;
    },
    quillow_store_loaded_key_size: function (index) {
        return Module['quillowStorage'].loaded[index].key.length;
    },
    quillow_store_loaded_value_size: function (index) {
        return Module['quillowStorage'].loaded[index].value.length;
    },
    quillow_store_loaded_copy: function (index, key, value) {
        var entry = Module['quillowStorage'].loaded[index];
        HEAPU8.set(entry.key, key);
        HEAPU8.set(entry.value, value);
    },
    // The game holds its own copy from now on.
    quillow_store_loaded_release: function () {
        Module['quillowStorage'].loaded = [];
    },

    quillow_store_begin: function () {
        Module['quillowStorage'].ops = [];
    },
    quillow_store_clear: function () {
        Module['quillowStorage'].ops.push({clear: true});
    },
    quillow_store_put: function (key, keySize, value, valueSize) {
        var storage = Module['quillowStorage'];
        // slice: a copy with a buffer of its own, not a view that would clone the whole heap.
        storage.ops.push({key: storage.keyToString(HEAPU8.subarray(key, key + keySize)),
                          value: HEAPU8.slice(value, value + valueSize).buffer});
    },
    quillow_store_remove: function (key, keySize) {
        var storage = Module['quillowStorage'];
        storage.ops.push({key: storage.keyToString(HEAPU8.subarray(key, key + keySize))});
    },
    // Starts one transaction with every operation since quillow_store_begin, in order, and
    // returns its ticket. Transactions on one store run in the order they were made, and a
    // reopened database is waited for by all of them in turn, so that order holds here too.
    quillow_store_send: function () {
        var storage = Module['quillowStorage'];
        var ops = storage.ops;
        storage.ops = null;
        var ticket = storage.nextTicket++;
        var entry = storage.tickets[ticket] = {state: 0, error: ''};
        var fail = function (error) {
            entry.state = 2;
            entry.error = error ? (error.name || 'Error') + '\n' + (error.message || String(error))
                                : 'AbortError\nthe transaction was aborted';
        };
        storage.useDb(function (db) {
            var tx = db.transaction('prefs', 'readwrite', {durability: 'relaxed'});
            var prefs = tx.objectStore('prefs');
            tx.oncomplete = function () {
                entry.state = 1;
            };
            tx.onabort = function () {
                fail(tx.error);
            };
            try {
                ops.forEach(function (op) {
                    if (op.clear) {
                        prefs.clear();
                    } else if (op.value) {
                        prefs.put(op.value, op.key);
                    } else {
                        prefs.delete(op.key);
                    }
                });
                // Committed now rather than when this task ends: a page that is closing may
                // never get back to its event loop.
                if (typeof tx.commit === 'function') {
                    tx.commit();
                }
            } catch (error) {
                // Never half a batch: what was already asked for is undone with the rest.
                tx.onabort = null;
                tx.abort();
                fail(error);
            }
        }, fail);
        return ticket;
    },
    // 0: still running; 1: written; 2: failed (quillow_store_copy_text(2, ticket, ...) says why,
    // as "<DOMException name>\n<message>").
    quillow_store_outcome: function (ticket) {
        var entry = Module['quillowStorage'].tickets[ticket];
        return entry ? entry.state : 2;
    },
    quillow_store_forget: function (ticket) {
        delete Module['quillowStorage'].tickets[ticket];
    },

    // Copies the data folder's changes into the browser's storage now rather than within the
    // next second (after the game's pause and quit steps have written their files).
    quillow_files_sync: function () {
        Module['quillowStorage'].syncFiles(true);
    },
});
