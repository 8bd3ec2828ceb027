'use strict';
// The page around the editor: the canvas the program draws into, the key
// events it takes, the folder it works in (kept in IndexedDB) with its list
// of files, and what the page says when the program ends. The program calls
// `Module.page`; its key handlers are exported functions of the program.
(function () {
  const FOLDER = '/sprites';
  // Keys the browser keeps for itself as well (full screen, developer tools):
  // the editor has no use for them.
  const BROWSER_KEEPS = new Set(['F11', 'F12']);

  const stage = document.getElementById('stage');
  const side = document.getElementById('side');
  const canvas = document.getElementById('screen');
  // Desynchronized: the canvas's changes go to the screen without a frame of
  // the whole page each time, which halves what the blink costs the browser.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const filesList = document.getElementById('files');
  const examplesNote = document.getElementById('examples-note');
  const picker = document.getElementById('picker');
  const problem = document.getElementById('problem');

  let running = false;
  let wakeProgram = null;
  let image = null;
  const report = [];

  // The state the tests look at.
  const status = { started: false, ended: null, stores: 0, keptInPage: false, beeps: 0, said: '' };
  window.sprite16 = status;

  function say(text) { problem.textContent = text; }

  // --- What the screen says: the words of the box on the canvas (a
  // question, an error, the name being typed, the file list's current
  // entry, the about box) in a live region, a paragraph a line, which a
  // screen reader reads out as they appear; and the canvas named as the
  // title names the bank and the sprite. ---
  const spoken = document.getElementById('said');
  function screenSays(text) {
    if (text === status.said) return;
    status.said = text;
    spoken.textContent = '';
    for (const line of text.split('\n')) {
      const p = document.createElement('p');
      p.textContent = line;
      spoken.appendChild(p);
    }
  }
  function setTitle(title) {
    document.title = title;
    canvas.setAttribute('aria-label', 'The editor\'s screen: ' +
      title.replace(/^sprite16 - /, '').replace(/\* - /, ' (unsaved) - ').replace(/ - /g, ', '));
  }

  // A click leaves the keys with the editor; a button pressed from the
  // keyboard keeps the focus in the panel.
  function backToEditor(event) {
    if (event.detail > 0) event.currentTarget.blur();
  }

  // --- The picture: the largest whole scale of device pixels that fits. ---
  const narrow = window.matchMedia('(max-width: 640px)');
  const keepNote = document.getElementById('keep');
  function fit() {
    // Under the canvas (a narrow window), the panel's warning that nothing
    // is kept stays in sight: the stage leaves room for it, down to the
    // height of the picture at its smallest scale.
    stage.style.height = '';
    if (narrow.matches && !keepNote.hidden) {
      const room = keepNote.getBoundingClientRect().bottom - side.getBoundingClientRect().top + 4;
      stage.style.height = `calc(100vh - ${Math.ceil(room)}px)`;
    }
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio, height = stage.clientHeight * ratio;
    const scale = Math.max(1, Math.floor(Math.min(width / canvas.width, height / canvas.height)));
    const cssWidth = canvas.width * scale / ratio, cssHeight = canvas.height * scale / ratio;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.style.left = Math.floor((stage.clientWidth - cssWidth) / 2) + 'px';
    canvas.style.top = Math.floor((stage.clientHeight - cssHeight) / 2) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // --- The folder: in the page's memory (Emscripten's MEMFS, where the
  // program reads and writes it) and, one record a file, in the browser's
  // IndexedDB, in the layout of Emscripten's IDBFS so that a folder kept by
  // an older page still loads. Every change stores or deletes exactly one
  // record, so that two tabs of the page never undo each other's files;
  // each tells the others, whose lists follow. ---
  const DB_NAME = FOLDER, DB_VERSION = 21, DB_STORE = 'FILE_DATA';
  const FILE_MODE = 0o100666;
  // A file this big is no bank, font or palette (a bank is at most 65,024
  // bytes): refused before it is read.
  const LARGEST_ADD = 64 * 1024 * 1024;
  // How long the browser may take to answer a change before it counts as failed.
  const STORAGE_PATIENCE_MS = 10000;
  // What storeFile answers the program (web.cpp's kStored...).
  const NOT_KEPT = 0, STORED = 1, KEPT_IN_PAGE = 2;

  let db = null;  // null while (or when) the browser keeps nothing for the page
  let channel = null;
  try { channel = new BroadcastChannel('sprite16-folder'); } catch (e) { channel = null; }
  const adding = document.getElementById('adding');

  const pathOf = name => FOLDER + '/' + name;

  // The files whose bytes are still only in the browser's storage, each a
  // Blob (which holds no bytes in the page): the name is in the page's
  // memory as an empty file, and the bytes come in when the program opens
  // it (bringIn), so that a start reads no file's bytes.
  const unread = new Map();
  const blobOf = contents => contents instanceof Blob ? contents : new Blob([contents]);
  const sizeOf = name => unread.has(name) ? unread.get(name).size : FS.stat(pathOf(name)).size;
  async function bytesOf(name) {
    return unread.has(name) ? new Uint8Array(await unread.get(name).arrayBuffer()) : FS.readFile(pathOf(name));
  }
  status.bytesOf = bytesOf;

  function folderFiles() {
    return FS.readdir(FOLDER)
      .filter(name => name !== '.' && name !== '..' && FS.isFile(FS.stat(pathOf(name)).mode))
      .sort();
  }

  function listFiles() {
    // A button of the list that has the focus keeps it across the new list
    // (or hands it to the Add button when its file went).
    const focused = filesList.contains(document.activeElement) ? document.activeElement : null;
    const refocus = focused && (focused.dataset.file ? `button[data-file="${CSS.escape(focused.dataset.file)}"]`
      : `button[data-remove="${CSS.escape(focused.dataset.remove)}"]`);
    filesList.textContent = '';
    const names = folderFiles();
    if (names.length === 0) {
      const li = document.createElement('li');
      li.className = 'empty';
      li.textContent = 'No files yet.';
      filesList.appendChild(li);
    }
    for (const name of names) {
      const li = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      label.title = name;
      if (examples.has(name)) {
        li.className = 'example';
        label.title = name + ' (an example bank)';
      }
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = sizeOf(name);
      size.title = size.textContent + ' bytes';
      const button = document.createElement('button');
      button.textContent = 'Download';
      button.title = 'Download ' + name;
      button.setAttribute('aria-label', 'Download ' + name);
      button.dataset.file = name;
      button.addEventListener('click', event => { backToEditor(event); download(name); });
      // A bad font or palette file would end every start: it can go again.
      const remove = document.createElement('button');
      remove.textContent = 'Remove';
      remove.title = 'Remove ' + name + ' from the folder';
      remove.setAttribute('aria-label', 'Remove ' + name);
      remove.dataset.remove = name;
      remove.addEventListener('click', event => { backToEditor(event); removeFile(name); });
      li.append(label, size, button, remove);
      filesList.appendChild(li);
    }
    const shown = names.filter(name => examples.has(name));
    examplesNote.hidden = shown.length === 0;
    examplesNote.textContent = (shown.length === 1 ? 'An example bank: ' : 'Example banks: ') + shown.join(', ') +
      (shown.length === 1 ? '. Remove takes it away for good.' : '. Remove takes each away for good.');
    if (focused) (filesList.querySelector(refocus) || document.getElementById('add')).focus();
  }

  function download(name) {
    const blob = unread.get(name) || new Blob([FS.readFile(pathOf(name))]);
    const url = URL.createObjectURL(new Blob([blob], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Why the browser did not keep a change, for the visitor.
  function storageTrouble(error) {
    if (error && error.name === 'QuotaExceededError') return 'the browser has no room left for this page\'s files';
    if (error && error.name === 'TimeoutError') return 'the browser did not answer';
    return 'the browser refused to store it';
  }

  function openStorage() {
    return new Promise((resolve, reject) => {
      let open;
      try {
        open = indexedDB.open(DB_NAME, DB_VERSION);
      } catch (error) {
        reject(error);
        return;
      }
      open.onupgradeneeded = () => {
        const store = open.result.objectStoreNames.contains(DB_STORE)
          ? open.transaction.objectStore(DB_STORE) : open.result.createObjectStore(DB_STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
      open.onblocked = () => reject(new Error('blocked'));
    });
  }

  // Runs `act(store)` in one transaction; resolves once the browser has
  // committed it, rejects when it failed or did not answer in time.
  function transact(mode, act) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new DOMException('no answer', 'TimeoutError')), STORAGE_PATIENCE_MS);
      const done = (ok, value) => { clearTimeout(timer); ok ? resolve(value) : reject(value); };
      try {
        const transaction = db.transaction([DB_STORE], mode, { durability: 'strict' });
        let result;
        const request = act(transaction.objectStore(DB_STORE));
        if (request) request.onsuccess = () => { result = request.result; };
        transaction.oncomplete = () => done(true, result);
        transaction.onabort = () => done(false, transaction.error || new Error('aborted'));
      } catch (error) {
        done(false, error);
      }
    });
  }

  const storeRecord = (name, record) => transact('readwrite', store => store.put(record, pathOf(name)));
  const storedRecord = name => transact('readonly', store => store.get(pathOf(name)));

  // A stored file, into the folder in the page's memory: its name now, its
  // bytes when the program opens it.
  function putInMemory(name, record) {
    FS.writeFile(pathOf(name), new Uint8Array(0));
    unread.set(name, blobOf(record.contents));
    if (record.example) examples.add(name);
    else examples.delete(name);
    if (record.timestamp) FS.utime(pathOf(name), record.timestamp.getTime(), record.timestamp.getTime());
  }

  // The program is about to open `name`: its bytes come in first. False
  // when they cannot, and the open fails.
  async function bringIn(name) {
    const blob = unread.get(name);
    if (!blob) return true;
    let bytes;
    try {
      bytes = new Uint8Array(await blob.arrayBuffer());
    } catch (error) {
      say(name + ' could not be read from the browser\'s storage.');
      return false;
    }
    // Another tab may have stored the file again meanwhile.
    if (unread.get(name) !== blob) return bringIn(name);
    const time = FS.stat(pathOf(name)).mtime.getTime();
    FS.writeFile(pathOf(name), bytes);
    FS.utime(pathOf(name), time, time);
    unread.delete(name);
    return true;
  }

  function forget(name) {
    unread.delete(name);
    examples.delete(name);
    try { FS.unlink(pathOf(name)); } catch (e) { /* gone already */ }
  }

  function tellOtherTabs(message) {
    if (channel) channel.postMessage(message);
  }

  // The memory's copy of `name` back to what the browser keeps, after a
  // store that failed.
  async function putBackStored(name) {
    try {
      const record = await storedRecord(name);
      if (record && record.contents) putInMemory(name, record);
      else forget(name);
    } catch (e) { /* the browser keeps nothing to go back to */ }
  }

  // The program has written `name` whole: it goes on once this resolves.
  async function storeFile(name) {
    unread.delete(name);
    // Saved over, an example is the visitor's own bank.
    examples.delete(name);
    let kept = KEPT_IN_PAGE;
    if (db) {
      const stat = FS.stat(pathOf(name));
      try {
        await storeRecord(name, { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(pathOf(name)) });
        kept = STORED;
        say('');
        tellOtherTabs({ stored: name });
      } catch (error) {
        kept = NOT_KEPT;
        say(name + ' was not saved: ' + storageTrouble(error) + '. The bank in the editor is still unsaved.');
        await putBackStored(name);
      }
    }
    status.stores++;
    listFiles();
    return kept;
  }

  async function removeFile(name) {
    if (!window.confirm('Remove ' + name + ' from the folder? It cannot be brought back.')) return;
    if (db) {
      try {
        await transact('readwrite', store => store.delete(pathOf(name)));
      } catch (error) {
        say(name + ' was not removed: ' + storageTrouble(error) + '.');
        return;
      }
      tellOtherTabs({ removed: name });
    }
    forget(name);
    status.stores++;
    listFiles();
  }

  // Another tab stored or removed a file: this tab's folder follows.
  if (channel) channel.onmessage = async ({ data }) => {
    if (data.removed) forget(data.removed);
    if (data.stored && db) {
      try {
        const record = await storedRecord(data.stored);
        if (record && record.contents) putInMemory(data.stored, record);
      } catch (e) { /* this tab keeps what it has */ }
    }
    listFiles();
  };

  // --- The example banks: at the first visit the folder starts with them,
  // as the desktop's run.sh --examples does; marked in the list, each goes
  // with its Remove and does not come back. The served page fetches them
  // from examples/, the one-file page has them inside (one_page.mjs). ---
  const EXAMPLES = ['examples.dat', 'icon.dat'];
  const EXAMPLES_GIVEN = 'sprite16.examples';
  const examples = new Set();  // the folder's files that are still the examples
  const exampleAddress = name => (window.sprite16ExampleAddresses || {})[name] || 'examples/' + name;
  async function giveExamples() {
    try {
      if (localStorage.getItem(EXAMPLES_GIVEN) !== null) return;
    } catch (e) { /* no site data: every visit is the first */ }
    let kept = db !== null;
    for (const name of EXAMPLES) {
      if (FS.analyzePath(pathOf(name)).exists) continue;
      let record;
      try {
        const response = await fetch(exampleAddress(name));
        if (!response.ok) throw new Error(response.statusText);
        record = { timestamp: new Date(), mode: FILE_MODE, contents: await response.blob(), example: true };
      } catch (error) {
        kept = false;
        continue;
      }
      if (db) {
        try {
          await storeRecord(name, record);
          tellOtherTabs({ stored: name });
        } catch (error) {
          kept = false;
        }
      }
      putInMemory(name, record);
    }
    if (kept) {
      try { localStorage.setItem(EXAMPLES_GIVEN, '1'); } catch (e) { /* given again at the next visit */ }
    }
  }

  // Reads the folder the browser keeps into the page's memory; where the
  // browser keeps nothing, says so before anything is saved.
  async function loadFolder() {
    try {
      db = await openStorage();
      // The records and their keys, in one transaction, so that they match.
      let keys = [];
      const records = await transact('readonly', store => {
        const range = IDBKeyRange.bound(FOLDER + '/', FOLDER + '/\uffff');
        const names = store.getAllKeys(range);
        names.onsuccess = () => { keys = names.result; };
        return store.getAll(range);
      });
      keys.forEach((key, i) => {
        const name = key.slice(FOLDER.length + 1);
        if (records[i] && records[i].contents && !name.includes('/')) putInMemory(name, records[i]);
      });
    } catch (error) {
      db = null;
      status.keptInPage = true;
      keepNote.hidden = false;
      fit();
    }
    await giveExamples();
  }

  // A name for the folder: the file's own, without any path. Only '/'
  // divides a name, as in the program's own names: a backslash is a character of
  // the name, as one typed in the editor's name entry is.
  function folderName(name) {
    const base = name.split('/').pop();
    return base && base !== '.' && base !== '..' ? base : null;
  }

  async function addFiles(files) {
    const refused = [];
    adding.max = files.length;
    for (let i = 0; i < files.length; i++) {
      const file = files[i];
      const name = folderName(file.name);
      adding.value = i;
      adding.hidden = false;
      adding.title = 'Adding ' + file.name + ' (' + (i + 1) + ' of ' + files.length + ')';
      adding.setAttribute('aria-label', adding.title);
      if (!name) {
        refused.push(file.name + ' (no name for the folder)');
        continue;
      }
      if (file.size > LARGEST_ADD) {
        refused.push(file.name + ' (larger than 64 MiB: a bank is never more than 65,024 bytes)');
        continue;
      }
      // The file itself is stored: the browser copies its bytes, and the
      // page reads them only when the program opens it.
      const record = { timestamp: new Date(), mode: FILE_MODE, contents: file };
      if (db) {
        try {
          await storeRecord(name, record);
        } catch (error) {
          refused.push(file.name + ' (' + storageTrouble(error) + ')');
          continue;
        }
        tellOtherTabs({ stored: name });
      }
      putInMemory(name, record);
    }
    adding.hidden = true;
    say(refused.length ? 'Not added: ' + refused.join('; ') + '.' : '');
    status.stores++;
    listFiles();
  }

  document.getElementById('add').addEventListener('click', event => { backToEditor(event); picker.click(); });
  picker.addEventListener('change', () => { addFiles([...picker.files]); picker.value = ''; });
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    addFiles([...event.dataTransfer.files]);
  });

  // --- The PC speaker. A browser lets a page sound only once a person has
  // used it (a key here). An audio context, even a silent or suspended one,
  // keeps the browser's audio service at work: made for the first beep and
  // closed when the last tone ends, it costs nothing while the editor idles
  // (a running one nearly doubled the idle page's cost). ---
  let audio = null;
  let sounding = 0;
  // A square wave, as the speaker's cone is either out or in, at a modest volume.
  function beep(hertz, ms) {
    status.beeps++;
    if (!window.AudioContext) return;
    if (!audio) audio = new AudioContext();
    // A context made before the page had a key is held suspended, its clock
    // and its tones stopped with it: once a key has come it can go on.
    if (audio.state === 'suspended') audio.resume().catch(() => {});
    const context = audio;
    sounding++;
    const tone = context.createOscillator();
    tone.type = 'square';
    tone.frequency.value = hertz;
    const volume = context.createGain();
    volume.gain.value = 0.1;
    tone.connect(volume).connect(context.destination);
    tone.onended = () => {
      if (--sounding > 0) return;
      audio = null;
      context.close();
    };
    // Both ends from one reading of the clock, which the audio thread
    // moves on even between two statements.
    const at = context.currentTime;
    tone.start(at);
    tone.stop(at + ms / 1000);
  }

  // --- The keys, by position. They come in while the program sleeps. ---
  function wake() {
    if (wakeProgram) wakeProgram();
  }

  function passCode(code) {
    Module.stringToUTF8(code, Module._page_code_buffer(), 32);
    return Module._page_code_buffer();
  }

  function typedCharacter(key) {
    const chars = [...key];
    return chars.length === 1 ? chars[0].codePointAt(0) : -1;
  }

  // The panel takes the keys while the focus is in it: the editor would
  // take Tab, Enter and Space. F10, which the editor has no use for (every
  // keyboard has it), or the Menu key, which the PC keyboard does not have,
  // moves the focus there; Esc, either key again or a click on the stage
  // gives the keys back.
  const inPanel = () => side.contains(document.activeElement);
  function toPanel() {
    focusLost();
    (filesList.querySelector('button') || document.getElementById('add')).focus();
  }
  function toEditor() {
    if (inPanel()) document.activeElement.blur();
  }
  stage.addEventListener('click', toEditor);
  // The context-menu key opens no menu over the page.
  let panelKeyAt = -Infinity;
  document.addEventListener('contextmenu', event => {
    if (performance.now() - panelKeyAt < 1000) event.preventDefault();
  });

  // The key table is folded at the visits after the one in which the
  // visitor first used the editor.
  const USED = 'sprite16.used';
  const keyTable = document.getElementById('keys');
  let used = false;
  try { used = localStorage.getItem(USED) !== null; } catch (e) { /* no site data */ }
  if (used) keyTable.open = false;
  function noteUse() {
    if (used) return;
    used = true;
    try { localStorage.setItem(USED, '1'); } catch (e) { /* the table stays open */ }
  }

  document.addEventListener('keydown', event => {
    // Shift, Ctrl or Alt with F10 is the editor's keystroke.
    const panelKey = event.code === 'ContextMenu' ||
      (event.code === 'F10' && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey);
    if (panelKey) panelKeyAt = performance.now();
    if (inPanel()) {
      if (event.code === 'Escape' || panelKey) {
        event.preventDefault();
        toEditor();
      }
      return;
    }
    if (panelKey) {
      event.preventDefault();
      toPanel();
      return;
    }
    if (!running) return;
    const isPcKey = Module._page_key_down(passCode(event.code), typedCharacter(event.key), event.repeat ? 1 : 0);
    if (isPcKey && !BROWSER_KEEPS.has(event.code)) event.preventDefault();
    if (isPcKey) noteUse();
    wake();
  });
  document.addEventListener('keyup', event => {
    if (!running || inPanel()) return;
    if (Module._page_key_up(passCode(event.code)) && !BROWSER_KEEPS.has(event.code)) event.preventDefault();
    wake();
  });
  function focusLost() {
    if (!running) return;
    Module._page_focus_lost();
    wake();
  }
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', () => { if (document.hidden) focusLost(); });

  // Closing or reloading the page while the bank holds unsaved work asks
  // first, as the editor's own exit does.
  window.addEventListener('beforeunload', event => {
    if (running && Module._page_unsaved_work()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  // --- The end. ---
  function ended(code) {
    running = false;
    status.ended = { code, report: report.join('\n') };
    let how;
    if (code === 1) how = 'The editor ended after a confirmed exit (exit code 1).';
    else if (code === 255) how = 'The editor was stopped by Ctrl+C or Ctrl+Break (exit code 255).';
    else if (report.length) how = 'The editor stopped with a run-time error (exit code ' + code + ').';
    else how = 'The editor ended with exit code ' + code + '.';
    document.getElementById('end-title').textContent = how;
    document.getElementById('end-report').textContent = status.ended.report;
    document.getElementById('end').style.display = 'flex';
    document.getElementById('restart').focus();
  }
  document.getElementById('restart').addEventListener('click', () => location.reload());

  // --- Offline: served over the network, the page keeps a copy of itself
  // (sw.js), which fetches the page's files once more: registered a moment
  // after the first frame, so that the first frame does not wait for it.
  // The one-file page (sprite16.html) needs none. ---
  const KEEPER_DELAY_MS = 1000;
  let keeperAsked = false;
  function askForKeeper() {
    if (keeperAsked) return;
    keeperAsked = true;
    if ('serviceWorker' in navigator && location.protocol.startsWith('http') &&
        !document.documentElement.hasAttribute('data-one-file')) {
      setTimeout(() => navigator.serviceWorker.register('sw.js').catch(() => {}), KEEPER_DELAY_MS);
    }
  }

  // --- The program. ---
  window.Module = {
    page: {
      sleep(ms) {
        return new Promise(resolve => {
          const timer = setTimeout(() => { wakeProgram = null; resolve(0); }, ms);
          wakeProgram = () => { clearTimeout(timer); wakeProgram = null; resolve(1); };
        });
      },
      // The program's frame, before anything is drawn.
      setFrameSize(width, height) {
        canvas.width = width;
        canvas.height = height;
        fit();
      },
      draw(pixels, x, y, w, h) {
        if (!image || image.data.buffer !== Module.HEAPU8.buffer || image.at !== pixels) {
          const { width, height } = canvas;
          image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4), width, height);
          image.at = pixels;
        }
        context.putImageData(image, 0, 0, x, y, w, h);
        askForKeeper();
      },
      storeFile,
      unread: name => unread.has(name),
      bringIn,
      ended,
      beep,
      say: screenSays,
      setTitle,
    },
    preRun: [() => {
      FS.mkdir(FOLDER);
      FS.chdir(FOLDER);
      Module.addRunDependency('folder');
      loadFolder().then(() => {
        listFiles();
        running = true;
        status.started = true;
        Module.removeRunDependency('folder');
      });
    }],
    print: text => console.log(text),
    printErr: text => { report.push(text); console.error(text); },
  };
})();
