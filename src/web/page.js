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
  const canvas = document.getElementById('screen');
  // Desynchronized: the canvas's changes go to the screen without a frame of
  // the whole page each time, which halves what the blink costs the browser.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const filesList = document.getElementById('files');
  const picker = document.getElementById('picker');
  const problem = document.getElementById('problem');

  let running = false;
  let wakeProgram = null;
  let image = null;
  const report = [];

  // The state the tests look at.
  const status = { started: false, ended: null, stores: 0 };
  window.sprite16 = status;

  function say(text) { problem.textContent = text; }

  // --- The picture: the largest whole scale of device pixels that fits. ---
  function fit() {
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

  // --- The folder. ---
  function folderFiles() {
    return FS.readdir(FOLDER)
      .filter(name => name !== '.' && name !== '..' && FS.isFile(FS.stat(FOLDER + '/' + name).mode))
      .sort();
  }

  function listFiles() {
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
      label.textContent = name;
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = FS.stat(FOLDER + '/' + name).size;
      const button = document.createElement('button');
      button.textContent = 'Download';
      button.title = 'Download ' + name;
      button.dataset.file = name;
      button.addEventListener('click', () => { download(name); button.blur(); });
      // A bad font or palette file would end every start: it can go again.
      const remove = document.createElement('button');
      remove.textContent = 'Remove';
      remove.title = 'Remove ' + name + ' from the folder';
      remove.dataset.remove = name;
      remove.addEventListener('click', () => { remove.blur(); removeFile(name); });
      li.append(label, size, button, remove);
      filesList.appendChild(li);
    }
  }

  function download(name) {
    const bytes = FS.readFile(FOLDER + '/' + name);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function removeFile(name) {
    if (!window.confirm('Remove ' + name + ' from the folder? It cannot be brought back.')) return;
    try {
      FS.unlink(FOLDER + '/' + name);
    } catch (e) {
      say('Could not remove ' + name + '.');
    }
    storeFolder();
  }

  // Writes the folder to IndexedDB; resolves once it is there.
  function storeFolder() {
    return new Promise(resolve => {
      FS.syncfs(false, error => {
        if (error) say('The folder could not be stored in the browser: ' + error);
        else status.stores++;
        listFiles();
        resolve();
      });
    });
  }

  // A name for the folder: the file's own, without any path.
  function folderName(name) {
    const base = name.split(/[\\/]/).pop();
    return base && base !== '.' && base !== '..' ? base : null;
  }

  async function addFiles(files) {
    const skipped = [];
    for (const file of files) {
      const name = folderName(file.name);
      if (!name) { skipped.push(file.name); continue; }
      const bytes = new Uint8Array(await file.arrayBuffer());
      try {
        FS.writeFile(FOLDER + '/' + name, bytes);
      } catch (e) {
        skipped.push(file.name);
      }
    }
    say(skipped.length ? 'Not added: ' + skipped.join(', ') : '');
    await storeFolder();
  }

  document.getElementById('add').addEventListener('click', event => { event.target.blur(); picker.click(); });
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

  document.addEventListener('keydown', event => {
    if (!running) return;
    const isPcKey = Module._page_key_down(passCode(event.code), typedCharacter(event.key), event.repeat ? 1 : 0);
    if (isPcKey && !BROWSER_KEEPS.has(event.code)) event.preventDefault();
    wake();
  });
  document.addEventListener('keyup', event => {
    if (!running) return;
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
      },
      storeFolder,
      ended,
    },
    preRun: [() => {
      FS.mkdir(FOLDER);
      FS.mount(FS.filesystems.IDBFS, {}, FOLDER);
      Module.addRunDependency('folder');
      FS.syncfs(true, error => {
        if (error) say('The folder could not be read from the browser: ' + error);
        FS.chdir(FOLDER);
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
