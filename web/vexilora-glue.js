// The page's side of the game (placed before the program's own code; the
// page itself names the program's files): the arguments, the player's data on IndexedDB, automation,
// the back button, the hidden text field, the fallback font and the loading indicator. The
// program's worker threads load the same script: they do none of this.
if (typeof window !== 'undefined') (function() {
  'use strict';

  // Where the game keeps the player's records (IndexedDB underneath) and its
  // picture cache (memory only).
  var DATA_DIR = '/vexilora/data';
  var CACHE_DIR = '/vexilora/cache';
  // The few start options a page address may carry (?seed=3&scene=Top):
  // none that names a server, a folder or a file.
  var ADDRESS_OPTIONS = ['seed', 'now', 'scene', 'offline', 'ads'];

  Module['canvas'] = document.getElementById('canvas');

  var args = ['--data-dir', DATA_DIR, '--cache-dir', CACHE_DIR];
  new URLSearchParams(location.search).forEach(function(value, name) {
    if (ADDRESS_OPTIONS.indexOf(name) < 0) return;
    args.push('--' + name);
    if (value !== '') args.push(value);
  });
  Module['arguments'] = args;

  // --- loading indicator ---
  var loading = document.getElementById('loading');
  Module['setStatus'] = function(text) {
    var m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m && loading) loading.querySelector('.fill').style.width = (100 * m[1] / m[2]) + '%';
  };
  Module['vexFirstFrameDrawn'] = function() {
    if (loading) loading.remove();
    loading = null;
  };
  // A game that could not start (or stopped): the indicator says so, and
  // automation commands get a failed reply instead of none.
  var failure = null;
  function failed(what) {
    failure = String(what);
    console.error('the game stopped: ' + failure);
    if (loading) {
      loading.className = 'failed';
      loading.querySelector('.label').textContent = 'ゲームを開始できませんでした';
    }
    Object.keys(replies).forEach(function(id) { Module['vexControlReply'](id, JSON.stringify({ ok: false, error: failure })); });
  }
  Module['onAbort'] = failed;
  Module['vexGameFailed'] = failed;

  // --- the player's data ---
  // The data folder is a copy in memory of the page's IndexedDB storage,
  // loaded before the game starts. Every change the game makes there asks
  // for a write-back (vexPersist): one at a time, the changes made
  // meanwhile gathered into the next. Leaving the page writes back too.
  //
  // A write-back lands some milliseconds after the change, and a tab closed
  // meanwhile would lose a save the game had already been told was kept. So
  // each change is also noted at once, before the game goes on, in the
  // page's localStorage (which the browser keeps as soon as it is set): the
  // file's whole content, or that it is gone. A note is dropped once a
  // write-back that began after it has finished; at the next start the notes
  // left are laid over what IndexedDB holds, in the order they were made, so
  // the folder is as the game last left it.
  var PENDING_KEY = 'vexilora-pending-writes';
  var storageReady = false;
  var persisting = false;
  var persistAgain = false;
  var pending = {};    // path -> { n: change number, dir: true } or { n, data: base64 or null when gone }
  var changes = 0;
  var pendingRefused = false;

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  function bytesOf(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function storePending() {
    try {
      if (Object.keys(pending).length === 0) localStorage.removeItem(PENDING_KEY);
      else localStorage.setItem(PENDING_KEY, JSON.stringify(pending));
      pendingRefused = false;
    } catch (e) {
      // Full or refused: the write-back still runs; only a tab closed before
      // it lands loses the change.
      if (!pendingRefused) console.warn('the browser refused to note a change of the player\'s data: ' + e);
      pendingRefused = true;
    }
  }
  function notePending(path) {
    var note = { n: ++changes };
    var found = FS.analyzePath(path);
    if (!found.exists) note.data = null;
    else if (FS.isDir(found.object.mode)) note.dir = true;
    else note.data = base64(FS.readFile(path));
    pending[path] = note;
    storePending();
  }
  function removeTree(path) {
    if (!FS.isDir(FS.stat(path).mode)) {
      FS.unlink(path);
      return;
    }
    FS.readdir(path).forEach(function(name) {
      if (name !== '.' && name !== '..') removeTree(path + '/' + name);
    });
    FS.rmdir(path);
  }
  // Lays the notes a closed tab left over the folder just loaded.
  function applyPending() {
    var stored;
    try {
      stored = JSON.parse(localStorage.getItem(PENDING_KEY) || '{}');
    } catch (e) {
      console.warn('the notes of unsaved changes could not be read: ' + e);
      return false;
    }
    var paths = Object.keys(stored).filter(function(path) {
      return path.indexOf(DATA_DIR + '/') === 0 && path.indexOf('/../') < 0;
    });
    paths.sort(function(a, b) { return stored[a].n - stored[b].n; });
    paths.forEach(function(path) {
      var note = stored[path];
      try {
        if (note.dir) {
          FS.mkdirTree(path);
        } else if (note.data === null) {
          if (FS.analyzePath(path).exists) removeTree(path);
        } else {
          FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
          FS.writeFile(path, bytesOf(note.data));
        }
        pending[path] = note;
        changes = Math.max(changes, note.n);
      } catch (e) {
        console.warn('a change of ' + path + ' could not be restored: ' + e);
      }
    });
    return paths.length > 0;
  }

  // `path`, when given, is the file or folder under the data folder that
  // changed; without it only a write-back is asked for.
  Module['vexPersist'] = function(path) {
    if (!storageReady) return;
    if (path) notePending(path);
    if (persisting) {
      persistAgain = true;
      return;
    }
    persisting = true;
    var noted = changes;
    FS.syncfs(false, function(error) {
      persisting = false;
      if (error) {
        console.error('the player\'s data could not be written to the browser\'s storage: ' + error);
      } else {
        var before = Object.keys(pending).length;
        Object.keys(pending).forEach(function(p) { if (pending[p].n <= noted) delete pending[p]; });
        if (Object.keys(pending).length !== before) storePending();
      }
      if (persistAgain) {
        persistAgain = false;
        Module['vexPersist']();
      }
    });
  };
  window.addEventListener('pagehide', function() { Module['vexPersist'](); });
  document.addEventListener('visibilitychange', function() {
    var hidden = document.visibilityState === 'hidden';
    // The game pauses while the page cannot be seen, as a phone app does.
    if (started) Module['_vex_visibility'](hidden ? 1 : 0);
    if (hidden) Module['vexPersist']();
  });

  Module['preRun'] = (Module['preRun'] || []).concat([function() {
    FS.mkdirTree(DATA_DIR);
    FS.mkdirTree(CACHE_DIR);
    // Without storage (a private window that refuses it, storage switched
    // off) the folder cannot be written, and the game says so as it does for
    // a read-only data folder: nothing the player earns could be kept.
    var refused = function(reason) {
      console.warn('the browser keeps no data for this page (' + reason + '): nothing can be saved');
      try { FS.unmount(DATA_DIR); } catch (e) { /* it was not mounted */ }
      FS.chmod(DATA_DIR, 365 /* 0555: read and enter only */);
    };
    if (typeof indexedDB === 'undefined') {
      refused('no IndexedDB');
      return;
    }
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('vexilora-data');
    try {
      FS.syncfs(true, function(error) {
        if (error) {
          refused(error);
        } else {
          storageReady = true;
          if (applyPending()) Module['vexPersist']();
        }
        removeRunDependency('vexilora-data');
      });
    } catch (e) {
      refused(e);
      removeRunDependency('vexilora-data');
    }
  }]);

  // --- automation: window.vexiloraControl(line) -> Promise of the reply ---
  var started = false;
  var waitingLines = [];
  var replies = {};
  var nextId = 1;
  function send(id, line) { Module['ccall']('vex_control', null, ['number', 'string'], [id, line]); }
  window.vexiloraControl = function(line) {
    return new Promise(function(resolve) {
      if (failure !== null) {
        resolve({ ok: false, error: failure });
        return;
      }
      var id = nextId++;
      replies[id] = resolve;
      if (started) send(id, String(line));
      else waitingLines.push([id, String(line)]);
    });
  };
  Module['vexControlReply'] = function(id, json) {
    var resolve = replies[id];
    delete replies[id];
    if (resolve) resolve(JSON.parse(json));
  };

  // --- the fallback font ---
  // The preloaded fonts hold the characters the game is expected to show.
  // The first time the game meets another one (a rare kanji in a quiz, a
  // nickname in Hangul) it asks for the whole face, a file of its own: it
  // is fetched in the background, written into the page's file system and
  // handed to the game, which draws those characters from it from then on
  // (as boxes until then). A failed fetch is tried again once the browser
  // is back online.
  var FALLBACK_FONT = '/vexilora/fonts/fallback.otf';
  var fallbackLoading = false;
  function loadFallbackFont() {
    if (fallbackLoading) return;
    fallbackLoading = true;
    fetch(Module['locateFile']('fallback.otf')).then(function(response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function(bytes) {
      FS.mkdirTree(FALLBACK_FONT.substring(0, FALLBACK_FONT.lastIndexOf('/')));
      // The file system keeps the fetched bytes themselves: no second copy.
      FS.writeFile(FALLBACK_FONT, new Uint8Array(bytes), { canOwn: true });
      Module['ccall']('vex_fallback_font', null, ['string'], [FALLBACK_FONT]);
      console.log('the fallback font is in use (' + bytes.byteLength + ' bytes)');
    }).catch(function(error) {
      console.warn('the fallback font could not be loaded (' + error + '): some characters show as boxes');
      fallbackLoading = false;
      window.addEventListener('online', loadFallbackFont, { once: true });
    });
  }
  Module['vexLoadFallbackFont'] = loadFallbackFont;

  // --- the back button and gesture: one step of history kept in hand ---
  history.pushState({ vexilora: true }, '');
  window.addEventListener('popstate', function() {
    if (started) Module['_vex_back']();
    history.pushState({ vexilora: true }, '');
  });

  // The game ended itself: back past the page's own step and the one kept
  // in hand, to the page the player came from (if any).
  Module['vexQuit'] = function() { history.go(-2); };

  Module['vexGameStarted'] = function() {
    started = true;
    waitingLines.splice(0).forEach(function(w) { send(w[0], w[1]); });
  };

  // --- the hidden text field ---
  // It follows the game's focused text field (vexTextField, in the page's
  // CSS pixels), so that the phone's keyboard opens and an input method puts
  // its candidates there; what is typed goes to the game as the desktop's
  // text events do: committed text, the composition while it lasts, and
  // Backspace and Enter as keys. Its keys never reach the game's own
  // keyboard handling, which would type them a second time.
  var field = document.getElementById('vex-text');
  var composing = false;
  function text(value) { if (value) Module['ccall']('vex_text', null, ['string'], [value]); }
  function compose(value) {
    Module['ccall']('vex_compose', null, ['string', 'number'], [value, Array.from(value).length]);
  }
  Module['vexTextField'] = function(x, y, w, h) {
    field.style.left = x + 'px';
    field.style.top = y + 'px';
    field.style.width = w + 'px';
    field.style.height = h + 'px';
    field.style.display = 'block';
    if (document.activeElement !== field) field.focus({ preventScroll: true });
  };
  Module['vexTextFieldGone'] = function() {
    composing = false;
    field.value = '';
    field.blur();
    field.style.display = 'none';
  };
  // A tap may open the field while the browser still lets the page take the
  // focus only inside the tap's own handler (so that the keyboard opens):
  // a tap that lands on the shown field focuses it there.
  ['touchend', 'mouseup'].forEach(function(type) {
    window.addEventListener(type, function() {
      if (field.style.display === 'block' && document.activeElement !== field) field.focus({ preventScroll: true });
    });
  });
  field.addEventListener('compositionstart', function() { composing = true; });
  field.addEventListener('compositionupdate', function(e) { compose(e.data || ''); });
  field.addEventListener('compositionend', function(e) {
    composing = false;
    compose('');
    text(e.data);
    field.value = '';
  });
  field.addEventListener('beforeinput', function(e) {
    if (composing || e.isComposing) return;
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText' || e.inputType === 'insertFromPaste') {
      text(e.data || (e.dataTransfer && e.dataTransfer.getData('text/plain')) || '');
    } else if (e.inputType === 'deleteContentBackward') {
      Module['_vex_key'](1);
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      Module['_vex_key'](2);
    } else {
      return;
    }
    e.preventDefault();
  });
  field.addEventListener('input', function() { if (!composing) field.value = ''; });
  field.addEventListener('keydown', function(e) {
    e.stopPropagation();
    if (composing || e.isComposing || e.keyCode === 229) return;
    if (e.key === 'Enter') Module['_vex_key'](2);
    else if (e.key === 'Backspace') Module['_vex_key'](1);
    else if (e.key === 'Escape') Module['_vex_back']();
    else return;
    e.preventDefault();
  });
  field.addEventListener('keyup', function(e) { e.stopPropagation(); });
  field.addEventListener('keypress', function(e) { e.stopPropagation(); });
})();
