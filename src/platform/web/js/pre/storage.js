// The saved game in the browser's own storage, read before the game starts.
//
// One IndexedDB database holds two object stores: "prefs", the preference store (key: the key's
// bytes, one UTF-16 code unit per byte so that keys sort as the game sorts them; value: an
// ArrayBuffer in the byte form the C++ side encodes, so every kind comes back exactly), and
// "files", a mirror of the data folder (key: the path below the folder; value: {data, mtime}).
// Before main: the save lock is asked for, then both stores are read in one transaction and the
// files are written into the in-memory file system. The C++ side reaches all of this through
// Module.quillowStorage (see ../store.js).
(function () {
    var DB_NAME = 'quillow';
    var DB_VERSION = 1;
    var PREFS = 'prefs';
    var FILES = 'files';
    // One game per save: a second tab of the same page reads the save but never writes it.
    var LOCK_NAME = 'quillow-save';
    // The log grows with every event; past the limit only its newest lines are kept.
    var LOG_LIMIT = 256 * 1024;
    var LOG_KEEP = 128 * 1024;
    // Anything larger, or past the folder's limit, is played with but not kept across a reload.
    var FILE_LIMIT = 8 * 1024 * 1024;
    var TOTAL_LIMIT = 32 * 1024 * 1024;
    var SYNC_MS = 1000;

    var storage = {
        dataRoot: '/home/web_user/quillow',
        db: null,
        opening: null,
        // 'loading', then 'ready', 'none' (no usable IndexedDB) or 'unreadable'.
        status: 'loading',
        problem: '',
        // 'held', 'elsewhere' (another tab plays this save) or 'unsupported'.
        lock: 'unsupported',
        loaded: [],
        tickets: {},
        nextTicket: 1,
        ops: null,
        known: {},
        // Copies of the data folder on their way into the database.
        syncing: 0,
        warned: {},
    };
    Module['quillowStorage'] = storage;

    function describe(error) {
        if (!error) {
            return 'AbortError\nthe transaction was aborted';
        }
        return (error.name || 'Error') + '\n' + (error.message || String(error));
    }

    function keyToString(bytes) {
        var text = '';
        for (var i = 0; i < bytes.length; i += 8192) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        }
        return text;
    }

    function keyToBytes(text) {
        var bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) {
            bytes[i] = text.charCodeAt(i) & 0xff;
        }
        return bytes;
    }
    storage.keyToString = keyToString;

    function open() {
        return new Promise(function (resolve, reject) {
            var request;
            try {
                request = indexedDB.open(DB_NAME, DB_VERSION);
            } catch (e) {
                reject(e);
                return;
            }
            request.onupgradeneeded = function () {
                var db = request.result;
                if (!db.objectStoreNames.contains(PREFS)) {
                    db.createObjectStore(PREFS);
                }
                if (!db.objectStoreNames.contains(FILES)) {
                    db.createObjectStore(FILES);
                }
            };
            request.onsuccess = function () {
                var db = request.result;
                // A newer page wants the database: let it have it; writes reopen it (and fail
                // as "Locked" if the newer page has moved it on to a version this one can't use).
                db.onversionchange = function () {
                    db.close();
                    if (storage.db === db) {
                        storage.db = null;
                    }
                };
                db.onclose = function () {
                    if (storage.db === db) {
                        storage.db = null;
                    }
                };
                resolve(db);
            };
            request.onerror = function () {
                reject(request.error);
            };
            request.onblocked = function () {
                console.warn('the saved game waits for another tab to let go of its storage');
            };
        });
    }

    // The open database, opened again after the browser or another tab closed it.
    storage.withDb = function () {
        if (storage.db) {
            return Promise.resolve(storage.db);
        }
        if (!storage.opening) {
            storage.opening = open().then(
                function (db) {
                    storage.db = db;
                    storage.opening = null;
                    return db;
                },
                function (error) {
                    storage.opening = null;
                    throw error;
                });
        }
        return storage.opening;
    };

    // Calls use(db) at once when the database is open, so that a transaction it starts belongs
    // to the current task: a page that is being closed or reloaded may never run a promise
    // callback. Otherwise it waits for the database to open again. An error thrown by use, or
    // a database that cannot be opened, goes to fail.
    storage.useDb = function (use, fail) {
        if (storage.db) {
            try {
                use(storage.db);
            } catch (error) {
                fail(error);
            }
            return;
        }
        storage.withDb().then(use).catch(fail);
    };

    function takeLock() {
        return new Promise(function (resolve) {
            if (typeof navigator === 'undefined' || !navigator.locks || !navigator.locks.request) {
                resolve('unsupported');
                return;
            }
            navigator.locks.request(LOCK_NAME, {ifAvailable: true}, function (lock) {
                if (!lock) {
                    resolve('elsewhere');
                    return undefined;
                }
                resolve('held');
                // Held for as long as the page lives.
                return new Promise(function () {});
            }).catch(function (error) {
                console.warn('no save lock: ' + describe(error).replace('\n', ': '));
                resolve('unsupported');
            });
        });
    }

    function readAll(db) {
        return new Promise(function (resolve, reject) {
            var prefs = [];
            var files = [];
            var tx = db.transaction([PREFS, FILES], 'readonly');
            tx.objectStore(PREFS).openCursor().onsuccess = function (event) {
                var cursor = event.target.result;
                if (!cursor) {
                    return;
                }
                if (typeof cursor.key === 'string' && cursor.value instanceof ArrayBuffer) {
                    prefs.push({key: keyToBytes(cursor.key), value: new Uint8Array(cursor.value)});
                } else {
                    console.warn('ignoring a stored preference that this game did not write');
                }
                cursor.continue();
            };
            tx.objectStore(FILES).openCursor().onsuccess = function (event) {
                var cursor = event.target.result;
                if (!cursor) {
                    return;
                }
                var value = cursor.value;
                if (typeof cursor.key === 'string' && value && value.data instanceof Uint8Array) {
                    files.push({path: cursor.key, data: value.data, mtime: Number(value.mtime) || 0});
                }
                cursor.continue();
            };
            tx.oncomplete = function () {
                resolve({prefs: prefs, files: files});
            };
            tx.onabort = function () {
                reject(tx.error);
            };
        });
    }

    function restoreFiles(files) {
        FS.mkdirTree(storage.dataRoot);
        files.forEach(function (file) {
            // Only names the mirror itself could have written, below the folder.
            if (file.path === '' || file.path.split('/').some(function (part) {
                    return part === '' || part === '.' || part === '..';
                })) {
                return;
            }
            var path = storage.dataRoot + '/' + file.path;
            try {
                var slash = path.lastIndexOf('/');
                FS.mkdirTree(path.substring(0, slash));
                FS.writeFile(path, file.data);
                FS.utime(path, file.mtime, file.mtime);
                storage.known[file.path] = {size: file.data.length, mtime: file.mtime, stale: false};
            } catch (e) {
                console.warn('cannot restore ' + file.path + ': ' + e);
            }
        });
    }

    function walk(dir, rel, out) {
        var names;
        try {
            names = FS.readdir(dir);
        } catch (e) {
            return;
        }
        names.forEach(function (name) {
            if (name === '.' || name === '..' || /\.tmp$/.test(name)) {
                return;
            }
            var path = dir + '/' + name;
            var relPath = rel ? rel + '/' + name : name;
            var stat;
            try {
                stat = FS.lstat(path);
            } catch (e) {
                return;
            }
            if (FS.isDir(stat.mode)) {
                walk(path, relPath, out);
            } else if (FS.isFile(stat.mode)) {
                out[relPath] = {path: path, size: stat.size, mtime: stat.mtime.getTime()};
            }
        });
    }

    function warnOnce(key, text) {
        if (!storage.warned[key]) {
            storage.warned[key] = true;
            console.warn(text);
        }
    }

    // Cuts a log that grew past the limit back to its newest whole lines, in memory as well.
    function trimLog(file) {
        var bytes = FS.readFile(file.path);
        var start = bytes.length - LOG_KEEP;
        while (start < bytes.length && bytes[start - 1] !== 10) {
            ++start;
        }
        FS.writeFile(file.path, bytes.subarray(start));
        var stat = FS.stat(file.path);
        file.size = stat.size;
        file.mtime = stat.mtime.getTime();
    }

    // Copies every file of the data folder that changed since the last copy into "files", and
    // removes the copies of files that are gone, in one transaction. The timer's copy waits while
    // one is on its way; a forced one (pause, quit) goes at once, since a closing page may not
    // live to start it later, and the database applies the two in order.
    storage.syncFiles = function (force) {
        if (storage.status !== 'ready' || storage.lock === 'elsewhere') {
            return;
        }
        if (storage.syncing > 0 && !force) {
            return;
        }
        var now = {};
        walk(storage.dataRoot, '', now);
        var puts = [];
        var removals = [];
        var changed = [];
        var total = 0;
        Object.keys(now).forEach(function (rel) {
            var file = now[rel];
            if (/\.log$/.test(rel) && file.size > LOG_LIMIT) {
                trimLog(file);
            }
            var known = storage.known[rel];
            if (known && !known.stale && known.size === file.size && known.mtime === file.mtime) {
                total += file.size;
            } else {
                changed.push(rel);
            }
        });
        changed.forEach(function (rel) {
            var file = now[rel];
            if (file.size > FILE_LIMIT || total + file.size > TOTAL_LIMIT) {
                warnOnce(rel, rel + ' (' + file.size + ' bytes) is too large to keep across a ' +
                                  'reload');
                // An older copy would come back in its place.
                if (storage.known[rel]) {
                    removals.push(rel);
                }
                return;
            }
            try {
                puts.push({rel: rel, mtime: file.mtime, data: FS.readFile(file.path),
                           readAt: Date.now()});
                total += file.size;
            } catch (e) {
                // Gone since the walk: the next copy removes it.
            }
        });
        Object.keys(storage.known).forEach(function (rel) {
            if (!(rel in now)) {
                removals.push(rel);
            }
        });
        if (puts.length === 0 && removals.length === 0) {
            return;
        }
        ++storage.syncing;
        var done = function (ok, error) {
            --storage.syncing;
            if (ok) {
                puts.forEach(function (put) {
                    // A file written again in the millisecond it was read has the same time.
                    storage.known[put.rel] = {size: put.data.length, mtime: put.mtime,
                                              stale: put.mtime >= put.readAt - 1};
                });
                removals.forEach(function (rel) {
                    delete storage.known[rel];
                });
            } else {
                warnOnce('files-failed', 'cannot keep the data folder in the browser\'s storage: ' +
                                             describe(error).replace('\n', ': '));
            }
        };
        storage.useDb(function (db) {
            var tx = db.transaction(FILES, 'readwrite', {durability: 'relaxed'});
            var files = tx.objectStore(FILES);
            tx.oncomplete = function () {
                done(true);
            };
            tx.onabort = function () {
                done(false, tx.error);
            };
            try {
                puts.forEach(function (put) {
                    files.put({data: put.data, mtime: put.mtime}, put.rel);
                });
                removals.forEach(function (rel) {
                    files.delete(rel);
                });
                // Committed now rather than once the requests are answered: a page that is
                // closing never hears those answers, and the browser drops a transaction it
                // was not told to commit.
                if (typeof tx.commit === 'function') {
                    tx.commit();
                }
            } catch (error) {
                tx.onabort = null;
                tx.abort();
                done(false, error);
            }
        }, function (error) {
            done(false, error);
        });
    };

    function decodeValue(buffer) {
        var bytes = new Uint8Array(buffer);
        var view = new DataView(buffer);
        var hex = Array.prototype.map.call(bytes.subarray(1), function (b) {
            return (b < 16 ? '0' : '') + b.toString(16);
        }).join('');
        if (bytes[0] === 0 && bytes.length === 5) {
            return {kind: 'int', value: view.getInt32(1, true), hex: hex};
        }
        if (bytes[0] === 1 && bytes.length === 5) {
            return {kind: 'float', value: view.getFloat32(1, true), hex: hex};
        }
        if (bytes[0] === 2) {
            return {kind: 'string', value: new TextDecoder().decode(bytes.subarray(1)), hex: hex};
        }
        return {kind: 'unknown', value: null, hex: hex};
    }

    // For the browser tests: a promise of every stored preference as read back from IndexedDB
    // (never from the game's memory), sorted by key: [{key, kind: 'int'|'float'|'string',
    // value, hex}], where hex is the stored payload (an int or a float's bits little-endian, a
    // string's bytes) and value its number or text.
    if (typeof window !== 'undefined') {
        window.quillowStoreDump = function () {
            return storage.withDb().then(function (db) {
                return new Promise(function (resolve, reject) {
                    var entries = [];
                    var tx = db.transaction(PREFS, 'readonly');
                    tx.objectStore(PREFS).openCursor().onsuccess = function (event) {
                        var cursor = event.target.result;
                        if (!cursor) {
                            return;
                        }
                        var entry = decodeValue(cursor.value);
                        entry.key = new TextDecoder().decode(keyToBytes(cursor.key));
                        entries.push(entry);
                        cursor.continue();
                    };
                    tx.oncomplete = function () {
                        resolve(entries);
                    };
                    tx.onabort = function () {
                        reject(tx.error);
                    };
                });
            });
        };
    }

    function start() {
        addRunDependency('quillow-storage');
        var finish = function () {
            try {
                FS.mkdirTree(storage.dataRoot);
            } catch (e) {
                console.warn('cannot make the data folder ' + storage.dataRoot + ': ' + e);
            }
            removeRunDependency('quillow-storage');
        };
        takeLock().then(function (lock) {
            storage.lock = lock;
            if (typeof indexedDB === 'undefined' || !indexedDB) {
                storage.status = 'none';
                storage.problem = 'this browser offers the page no IndexedDB';
                finish();
                return;
            }
            storage.withDb().then(function (db) {
                return readAll(db).then(function (all) {
                    storage.loaded = all.prefs;
                    restoreFiles(all.files);
                    storage.status = 'ready';
                    if (storage.lock !== 'elsewhere') {
                        setInterval(function () {
                            storage.syncFiles(false);
                        }, SYNC_MS);
                    }
                }, function (error) {
                    storage.status = 'unreadable';
                    storage.problem = describe(error).replace('\n', ': ');
                });
            }, function (error) {
                // A save made by a newer version of the page must not be played over.
                storage.status = error && error.name === 'VersionError' ? 'unreadable' : 'none';
                storage.problem = describe(error).replace('\n', ': ');
            }).then(finish, function (error) {
                // Whatever went wrong, the game starts and says so rather than never starting.
                storage.status = 'unreadable';
                storage.problem = describe(error).replace('\n', ': ');
                finish();
            });
        });
    }

    Module['preRun'] = Module['preRun'] || [];
    if (typeof Module['preRun'] === 'function') {
        Module['preRun'] = [Module['preRun']];
    }
    Module['preRun'].push(start);
})();
