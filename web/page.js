// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the program: its settings from the address, the canvas fitted to the
// window, drive D: kept in IndexedDB, files brought in and taken out.
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const Drive = '/D';
  const ProgramFolder = '/C';
  const Samples = new Set(['qvelor.txt', 'qveloren.txt', 'FACE.BMP', 'CAT.BMP']);
  const large = query.get('screen') === '800x600';
  const screenW = large ? 800 : 640;
  const screenH = large ? 600 : 480;

  // Whole-number scales where the window allows one, so that every screen pixel is the same
  // square of canvas pixels; below that the nearest neighbour, never a blur.
  function fitCanvas() {
    const stage = document.getElementById('stage');
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(stage.clientWidth * ratio / screenW, stage.clientHeight * ratio / screenH);
    const scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.25);
    canvas.style.width = (screenW * scale / ratio) + 'px';
    canvas.style.height = (screenH * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  function fileNames(folder) {
    try {
      return FS.readdir(folder).filter((n) => n !== '.' && n !== '..' && FS.isFile(FS.stat(folder + '/' + n).mode));
    } catch (e) {
      return [];
    }
  }

  // What the program saved or the user brought: all of D:, and whatever was saved into the
  // program's folder C: beside its own files (C: lives only as long as the page).
  function savedFiles() {
    const files = fileNames(Drive).map((n) => Drive + '/' + n);
    for (const n of fileNames(ProgramFolder)) if (!Samples.has(n)) files.push(ProgramFolder + '/' + n);
    return files.sort();
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  let shownList = '';
  function showFiles() {
    const files = savedFiles();
    const key = files.map((f) => f + ':' + FS.stat(f).size).join('|');
    if (key === shownList) return;
    shownList = key;
    const list = document.getElementById('files');
    list.textContent = '';
    for (const path of files) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      const name = path.slice(path.lastIndexOf('/') + 1);
      link.href = '#';
      link.textContent = (path.startsWith(Drive) ? 'D:\\' : 'C:\\') + name;
      link.title = 'herunterladen';
      link.addEventListener('click', (e) => {
        e.preventDefault();
        download(name, FS.readFile(path));
      });
      item.appendChild(link);
      item.appendChild(document.createTextNode(' ' + FS.stat(path).size));
      list.appendChild(item);
    }
  }

  let syncing = false;
  function keepDrive() {
    if (syncing) return;
    syncing = true;
    FS.syncfs(false, () => { syncing = false; });
  }

  // A DOS name for a file brought in: 8.3, upper case, only characters DOS takes.
  function dosName(name, ext) {
    const dot = name.lastIndexOf('.');
    const stem = (dot > 0 ? name.slice(0, dot) : name).toUpperCase().replace(/[^A-Z0-9_-]/g, '').slice(0, 8) || 'BILD';
    return stem + '.' + ext;
  }

  // Cropped to fill 320 x 240 around the middle, decoded by the browser, written by the
  // program's own BMP unit.
  async function importPhoto(file) {
    const bitmap = await createImageBitmap(file);
    const w = 320, h = 240;
    const scale = Math.max(w / bitmap.width, h / bitmap.height);
    const sw = w / scale, sh = h / scale;
    const work = document.createElement('canvas');
    work.width = w;
    work.height = h;
    const g = work.getContext('2d');
    g.fillStyle = '#000';
    g.fillRect(0, 0, w, h);
    g.drawImage(bitmap, (bitmap.width - sw) / 2, (bitmap.height - sh) / 2, sw, sh, 0, 0, w, h);
    const rgba = g.getImageData(0, 0, w, h).data;
    const input = Module._malloc(rgba.length);
    const sizeAt = Module._malloc(4);
    try {
      HEAPU8.set(rgba, input);
      const at = Module._QvWebBmpFromRgba(input, w, h, sizeAt);
      const size = HEAP32[sizeAt >> 2];
      if (!at || !size) throw new Error('no picture of this size');
      FS.writeFile(Drive + '/' + dosName(file.name, 'BMP'), HEAPU8.slice(at, at + size));
    } finally {
      Module._free(input);
      Module._free(sizeAt);
    }
  }

  async function bringIn(files) {
    for (const file of files) {
      try {
        if (/\.(bmp|qvx)$/i.test(file.name)) {
          const ext = file.name.slice(-3).toUpperCase();
          FS.writeFile(Drive + '/' + dosName(file.name, ext), new Uint8Array(await file.arrayBuffer()));
        } else {
          await importPhoto(file);
        }
        status.textContent = file.name + ' → D:';
      } catch (e) {
        status.textContent = file.name + ': ' + e.message;
      }
    }
    keepDrive();
    showFiles();
  }

  document.getElementById('bring').addEventListener('change', (e) => {
    bringIn(Array.from(e.target.files));
    e.target.value = '';
  });
  const drive = document.getElementById('drive');
  for (const target of [drive, document.getElementById('stage')]) {
    target.addEventListener('dragover', (e) => { e.preventDefault(); drive.classList.add('dropping'); });
    target.addEventListener('dragleave', () => drive.classList.remove('dropping'));
    target.addEventListener('drop', (e) => {
      e.preventDefault();
      drive.classList.remove('dropping');
      bringIn(Array.from(e.dataTransfer.files));
    });
  }

  // The computed frames as the program saves them: NAME01.bmp, NAME02.bmp ... of one name.
  function frameFiles() {
    const groups = new Map();
    for (const path of savedFiles()) {
      const m = /\/([^/]*?)(\d{2,3})\.bmp$/i.exec(path);
      if (!m) continue;
      const key = path.slice(0, path.lastIndexOf('/') + 1) + m[1].toUpperCase();
      if (!groups.has(key)) groups.set(key, []);
      groups.get(key).push(path);
    }
    let best = [];
    for (const list of groups.values()) if (list.length > best.length) best = list;
    return best.sort();
  }

  document.getElementById('zip').addEventListener('click', () => {
    const frames = frameFiles();
    if (frames.length === 0) { status.textContent = 'Keine gespeicherten Bilder'; return; }
    const entries = {};
    for (const path of frames) entries[path.slice(path.lastIndexOf('/') + 1)] = FS.readFile(path);
    download('frames.zip', fflate.zipSync(entries, { level: 6 }), 'application/zip');
  });

  // A 24-bit BMP as ImageData, rows bottom up in the file.
  function decodeBmp(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const offset = view.getUint32(10, true), w = view.getInt32(18, true), h = view.getInt32(22, true);
    const stride = Math.floor((w * 3 + 3) / 4) * 4;
    const image = new ImageData(w, h);
    for (let y = 0; y < h; ++y) {
      const row = offset + stride * (h - 1 - y);
      for (let x = 0; x < w; ++x) {
        const o = (y * w + x) * 4;
        image.data[o] = bytes[row + 3 * x + 2];
        image.data[o + 1] = bytes[row + 3 * x + 1];
        image.data[o + 2] = bytes[row + 3 * x];
        image.data[o + 3] = 255;
      }
    }
    return image;
  }

  // The saved sequence in the program's playback order, 1 ... N ... 2, through the browser's
  // own recorder.
  document.getElementById('video').addEventListener('click', async () => {
    const frames = frameFiles().map((p) => decodeBmp(FS.readFile(p)));
    if (frames.length === 0 || typeof MediaRecorder === 'undefined') {
      status.textContent = 'Keine gespeicherten Bilder oder kein Recorder';
      return;
    }
    const order = frames.concat(frames.slice(1, -1).reverse());
    const work = document.createElement('canvas');
    work.width = frames[0].width;
    work.height = frames[0].height;
    const g = work.getContext('2d');
    g.putImageData(order[0], 0, 0);
    const recorder = new MediaRecorder(work.captureStream(10), { mimeType: 'video/webm' });
    const chunks = [];
    recorder.ondataavailable = (e) => chunks.push(e.data);
    recorder.onstop = async () => download('morph.webm', new Uint8Array(await new Blob(chunks).arrayBuffer()), 'video/webm');
    recorder.start();
    for (const frame of order) {
      g.putImageData(frame, 0, 0);
      await new Promise((r) => setTimeout(r, 100));
    }
    recorder.stop();
  });

  const env = {
    QVELOR_DRIVE_C: ProgramFolder,
    QVELOR_DRIVE_D: Drive,
    // The window is the canvas at one screen pixel per canvas pixel; the page scales it.
    QVELOR_SCALE: '1',
    QV_WEB_PROGRAM: ProgramFolder + '/QVELOR.EXE',
    HOME: Drive,
    // The window backend looks for a display before it opens a window: the page is one.
    DISPLAY: 'browser',
  };
  if (query.get('lang') === 'en') env.QVELOR_LANG = 'en';

  window.Module = {
    canvas: canvas,
    arguments: large ? ['800x600'] : [],
    preRun: [function () {
      Object.assign(ENV, env);
      FS.mkdir(Drive);
      FS.mount(IDBFS, {}, Drive);
      Module.addRunDependency('drive-d');
      FS.syncfs(true, (error) => {
        if (error) status.textContent = 'D: ist nicht gespeichert: ' + error;
        Module.removeRunDependency('drive-d');
      });
    }],
    postRun: [],
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    setStatus: (text) => { status.textContent = text; },
    onRuntimeInitialized: function () {
      status.textContent = '';
      setInterval(() => { showFiles(); keepDrive(); }, 1000);
    },
    onExit: (code) => { status.textContent = 'Quintavelorn ist beendet (' + code + ').'; keepDrive(); },
  };
  window.QvPage = { savedFiles: () => savedFiles(), frameFiles: () => frameFiles() };
})();
