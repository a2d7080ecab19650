// SPDX-License-Identifier: GPL-3.0-or-later
// The page in a real browser (Debian's chromium through playwright-core): it loads with no
// page error and no failed request; a refused click's beep starts Web Audio; a session loads
// the sample pair through the selector, places a point, computes, plays, saves the frames and
// types umlauts into the selector; one frame is downloaded; a photo brought in is cropped and
// kept across a reload. At every step the canvas equals the native program's headless
// snapshot of the same session, and the saved frames equal the native ones byte for byte.
//   node web/browser_test.js NATIVE_QVELOR [BUILD_WEB]
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('./serve.js');

const native = path.resolve(process.argv[2] || '');
const webBuild = path.resolve(process.argv[3] || path.join(__dirname, '..', 'build-web'));
const browserPath = process.env.QV_CHROMIUM || '/usr/bin/chromium';
const KeyGapMs = 30;  // the type-ahead must hold keys typed this fast

// The session, step by step: what the native script does and what the browser does alike.
// A step with `snap` is compared with the native snapshot once the canvas has settled.
const Buttons = { loadPair: 165, addPoints: 250, compute: 310, play: 346, saveAll: 196, loadProject: 78 };
const Steps = [
  // Computing is not available yet: the refusal beeps, the first tone after a click.
  { click: [Buttons.compute, 12] }, { wait: 50 },
  { click: [Buttons.loadPair, 12] }, { wait: 50 }, { keys: Array(5).fill('Backspace') }, { type: 'FACE.BMP' },
  { keys: ['Enter'] }, { wait: 50 }, { keys: Array(5).fill('Backspace') }, { type: 'CAT.BMP' }, { keys: ['Enter'] },
  { wait: 50 }, { snap: 'loaded' },
  { click: [Buttons.addPoints, 12] }, { wait: 50 }, { click: [160, 130] }, { click: [480, 130] }, { keys: ['Enter'] },
  { wait: 50 }, { snap: 'point' },
  { click: [Buttons.compute, 12] }, { wait: 50 }, { snap: 'computed' },
  { click: [Buttons.play, 12] }, { wait: 500 }, { keys: ['Escape'] }, { wait: 50 }, { snap: 'played' },
  { click: [Buttons.saveAll, 12] }, { wait: 50 }, { type: 'haus' }, { keys: ['Enter'] }, { wait: 100 },
  { snap: 'saved' },
  // The selector's name field on the 320 x 200 screen takes the umlauts as typed.
  { click: [Buttons.loadProject, 12] }, { wait: 50 }, { move: [600, 460] }, { wait: 50 },
  // Only the name field is compared: the drive list shows each host's free space.
  { keys: Array(5).fill('Backspace') }, { type: 'äöüß' }, { wait: 50 }, { snap: 'umlauts', region: [14, 18, 136, 33] },
  { keys: ['Escape'] }, { wait: 50 }, { snap: 'closed' },
];
const ScriptKeys = { Escape: 'Esc' };
// Where a German keyboard has the characters the US one lacks: the key and its code.
const GermanKeys = { 'ä': ['Quote', 222], 'ö': ['Semicolon', 186], 'ü': ['BracketLeft', 219], 'ß': ['Minus', 189] };

// A character typed on its key: keydown with its text (the browser adds the keypress), keyup.
async function typeKey(cdp, page, ch) {
  const german = GermanKeys[ch];
  if (!german) return page.keyboard.press(ch);
  const [code, keyCode] = german;
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, text: ch, unmodifiedText: ch,
    windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code, windowsVirtualKeyCode: keyCode,
    nativeVirtualKeyCode: keyCode });
}

function nativeScript() {
  const lines = [];
  for (const s of Steps) {
    if (s.click) lines.push('click ' + s.click.join(' '));
    if (s.move) lines.push('move ' + s.move.join(' '));
    if (s.wait) lines.push('wait ' + s.wait);
    if (s.keys) lines.push('key ' + s.keys.map((k) => ScriptKeys[k] || k).join(' '));
    if (s.type) lines.push('type ' + s.type);
    if (s.snap) lines.push('snap ' + s.snap + '.png');
  }
  return lines.join('\n') + '\n';
}

// The native run, on drives laid out as the page's: C: the program's folder with the help
// texts and the sample pair, D: empty.
function runNative(dir) {
  const c = path.join(dir, 'C');
  fs.mkdirSync(path.join(dir, 'D'), { recursive: true });
  fs.mkdirSync(c, { recursive: true });
  fs.copyFileSync(native, path.join(c, 'qvelor'));
  fs.chmodSync(path.join(c, 'qvelor'), 0o755);
  for (const f of ['qvelor.txt', 'qveloren.txt', 'FACE.BMP', 'CAT.BMP']) fs.copyFileSync(path.join(webBuild, f), path.join(c, f));
  fs.writeFileSync(path.join(dir, 'session.script'), nativeScript());
  const env = Object.assign({}, process.env, { QVELOR_DRIVE_C: c, QVELOR_DRIVE_D: path.join(dir, 'D'),
    QVELOR_SCRIPT: path.join(dir, 'session.script') });
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const r = spawnSync(path.join(c, 'qvelor'), [], { cwd: dir, env, encoding: 'utf8' });
  // The script ends while the program still waits at its toolbar.
  assert.strictEqual(r.status, 3, 'native run: ' + r.stderr);
  assert(/^tone 1000$/m.test(r.stderr), 'the refusal beeps: ' + r.stderr);
}

// An 8-bit RGB or RGBA PNG, not interlaced (what the program's snapshots and the browser's
// screenshots are), as width, height and RGB bytes.
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      assert(body[8] === 8 && (type === 2 || type === 6) && body[12] === 0, 'an 8-bit RGB(A) PNG');
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const bpp = type === 6 ? 4 : 3;
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * bpp, x * bpp + 3);
    prev = line;
  }
  return { width, height, rgb: out };
}

// Within region [x0, y0, x1, y1) when one is given.
// An 8-bit RGB PNG of width x height whose pixel (x, y) is pixel(x, y) = [r, g, b].
function encodePng(width, height, pixel) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (kind, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(kind, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) Buffer.from(pixel(x, y)).copy(raw, y * (width * 3 + 1) + 1 + x * 3);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

function differingPixels(a, b, region) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  const [x0, y0, x1, y1] = region || [0, 0, a.width, a.height];
  let n = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++n;
    }
  }
  return n;
}

// The canvas's own pixels at the snapshot's size: the page shows the 640 x 480 screen at a
// whole-number scale, so every scale-th pixel is one screen pixel; the 320 x 200 screen fills
// it at 4:3, each of its pixels a band of 2 x 2.4 screen pixels, read in the band's middle.
async function canvasScreen(page, scale, width, height) {
  const shot = decodePng(await page.locator('#canvas').screenshot());
  const rgb = Buffer.alloc(width * height * 3);
  const fx = 640 / width, fy = 480 / height;
  for (let y = 0; y < height; ++y) {
    const sy = Math.round(((y + 0.5) * fy - 0.5)) * scale;
    for (let x = 0; x < width; ++x) {
      const sx = Math.round(((x + 0.5) * fx - 0.5)) * scale;
      shot.rgb.copy(rgb, (y * width + x) * 3, (sy * shot.width + sx) * 3, (sy * shot.width + sx) * 3 + 3);
    }
  }
  return { width, height, rgb };
}

// On the 320 x 200 screen the window draws the driver's pointer over the picture; the
// snapshot has the screen without it, so its box is left out.
function withoutPointer(image, pointer) {
  if (image.width !== 320 || !pointer) return image;
  const px = Math.floor(pointer[0] / 2), py = Math.floor(pointer[1] / 2.4);
  const rgb = Buffer.from(image.rgb);
  for (let y = Math.max(py - 1, 0); y < Math.min(py + 17, image.height); ++y)
    for (let x = Math.max(px - 1, 0); x < Math.min(px + 17, image.width); ++x) rgb.fill(0, (y * image.width + x) * 3, (y * image.width + x) * 3 + 3);
  return { width: image.width, height: image.height, rgb };
}

async function settlesOn(page, scale, want, what, pointer, region) {
  const until = Date.now() + 30000;
  let diff = Infinity;
  want = withoutPointer(want, pointer);
  while (Date.now() < until) {
    diff = differingPixels(withoutPointer(await canvasScreen(page, scale, want.width, want.height), pointer), want, region);
    if (diff === 0) return;
    await page.waitForTimeout(200);
  }
  const got = await page.locator('#canvas').screenshot();
  fs.writeFileSync(path.join(os.tmpdir(), 'qv-browser-' + what + '.png'), got);
  assert.fail(what + ': the canvas differs from the native snapshot in ' + diff + ' pixels');
}

async function main() {
  assert(fs.existsSync(native), 'usage: node web/browser_test.js NATIVE_QVELOR [BUILD_WEB]');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-browser-'));
  runNative(dir);
  const server = await serve(webBuild, 0);
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
  const problems = [];
  let passed = 0, failed = 0;
  try {
    const context = await browser.newContext({ viewport: { width: 1100, height: 760 }, acceptDownloads: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    page.on('pageerror', (e) => problems.push('page error: ' + e.message));
    page.on('requestfailed', (r) => problems.push('failed request: ' + r.url()));
    page.on('response', (r) => { if (r.status() >= 400) problems.push('request ' + r.url() + ': ' + r.status()); });
    page.on('request', (r) => { if (!r.url().startsWith(url) && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) problems.push('request elsewhere: ' + r.url()); });
    await page.goto(url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun === true, null, { timeout: 30000 });
    const box = await page.locator('#canvas').boundingBox();
    const scale = Math.round(box.width / 640);
    assert(scale >= 1 && box.width === 640 * scale && box.height === 480 * scale, 'whole-number scale: ' + JSON.stringify(box));
    await page.waitForTimeout(500);

    const check = async (name, body) => {
      try {
        await body();
        ++passed;
        console.log('ok   ' + name);
      } catch (e) {
        ++failed;
        console.log('FAIL ' + name + ': ' + e.message);
      }
    };
    let pointer = null;
    for (const s of Steps) {
      if (s.move) {
        await page.mouse.move(box.x + s.move[0] * scale, box.y + s.move[1] * scale);
        pointer = s.move;
      }
      if (s.click) {
        pointer = s.click;
        // As a script's click: a move, a press and a release, each seen by a reading of its own,
        // as a hand's click is. Whole canvas pixels: the browser rounds a fraction.
        await page.mouse.move(box.x + s.click[0] * scale, box.y + s.click[1] * scale);
        await page.waitForTimeout(50);
        await page.mouse.down();
        await page.waitForTimeout(50);
        await page.mouse.up();
        await page.waitForTimeout(50);
      }
      // Real time runs faster than a script's wait lets the program see: a dialog is up, a
      // playback pass has run, before the next step.
      if (s.wait) await page.waitForTimeout(Math.max(s.wait, 300));
      for (const k of s.keys || []) {
        await page.keyboard.press(k);
        await page.waitForTimeout(KeyGapMs);
      }
      // Each character as a key of its own, with its keydown and keypress, as a keyboard that
      // has it (a German one for ä, ö, ü, ß) sends it; not pasted text.
      for (const ch of s.type || '') {
        await typeKey(cdp, page, ch);
        await page.waitForTimeout(KeyGapMs);
      }
      if (s.snap) {
        await check('canvas equals the native snapshot: ' + s.snap, () =>
          settlesOn(page, scale, decodePng(fs.readFileSync(path.join(dir, s.snap + '.png'))), s.snap, pointer, s.region));
      }
    }

    const names = fs.readdirSync(path.join(dir, 'C')).filter((n) => /^haus\d+\.bmp$/.test(n)).sort();
    await check('every saved frame equals the native one', async () => {
      assert(names.length >= 3, 'native frames: ' + names);
      const saved = await page.evaluate(() => QvPage.savedFiles());
      assert.deepStrictEqual(saved, names.map((n) => '/C/' + n));
      for (const n of names) {
        const bytes = Buffer.from(await page.evaluate((p) => Array.from(FS.readFile(p)), '/C/' + n));
        assert(bytes.equals(fs.readFileSync(path.join(dir, 'C', n))), n + ' differs');
      }
    });
    await check('a saved frame downloads as it was saved', async () => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByText('C:\\' + names[0]).click()]);
      const file = path.join(dir, 'downloaded.bmp');
      await download.saveAs(file);
      assert.strictEqual(download.suggestedFilename(), names[0]);
      assert(fs.readFileSync(file).equals(fs.readFileSync(path.join(dir, 'C', names[0]))));
    });
    await check('tones play through Web Audio after the first click', async () => {
      assert.strictEqual(await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state), 'running');
    });
    await check('a photo brought in is cropped to fill 320 x 240 and kept on D: across a reload', async () => {
      // 400 x 240 at scale 1: the crop takes columns 40 ... 359 as they are, no resampling.
      const pattern = (x, y) => [x & 255, y & 255, (x * 7 + y * 3) & 255];
      const photo = path.join(dir, 'Wide photo.png');
      fs.writeFileSync(photo, encodePng(400, 240, pattern));
      await page.setInputFiles('#bring', photo);
      await page.waitForFunction(() => QvPage.savedFiles().includes('/D/WIDEPHOT.BMP'), null, { timeout: 10000 });
      await page.waitForTimeout(1500);  // the drive is written back to IndexedDB every second
      await page.reload();
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun === true, null, { timeout: 30000 });
      const bmp = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/D/WIDEPHOT.BMP'))));
      assert.strictEqual(bmp.length, 54 + 320 * 240 * 3);
      assert.deepStrictEqual([bmp.readInt32LE(18), bmp.readInt32LE(22), bmp.readUInt16LE(28)], [320, 240, 24]);
      for (let y = 0; y < 240; ++y) {
        for (let x = 0; x < 320; ++x) {
          const at = 54 + ((239 - y) * 320 + x) * 3;
          const [r, g, b] = pattern(x + 40, y);
          if (bmp[at] !== b || bmp[at + 1] !== g || bmp[at + 2] !== r) assert.fail('pixel ' + x + ',' + y + ' differs');
        }
      }
    });
    await check('the page loaded with no page error and no failed request', async () => {
      assert.deepStrictEqual(problems, []);
    });
  } finally {
    await browser.close();
    server.close();
  }
  if (failed === 0) fs.rmSync(dir, { recursive: true, force: true });
  else console.log('kept: ' + dir);
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log('FAIL ' + e.message);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
