// The page around GEOMATCH: dropped files, one run of the program at a time (each in a fresh
// module instance, as each terminal run is a fresh process), keys, sound and downloads.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const folder = '/geomatch'; // the run's current folder: listing files and printer output

  // DOS key bytes of the keys the PC keyboard has (extended keys: 0, then the scan code).
  const extended = {
    ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4b, ArrowRight: 0x4d, PageUp: 0x49,
    PageDown: 0x51, Home: 0x47, End: 0x4f, Insert: 0x52, Delete: 0x53, F1: 0x3b, F2: 0x3c,
    F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
  };
  const plain = { Enter: 0x0d, Escape: 0x1b, Backspace: 0x08, Tab: 0x09 };

  // The files the user dropped, by role: { name, bytes }.
  const dropped = { rom: null, even: null, odd: null, option: null, cmos: null };
  // The files runs have written (listing files, printer output), kept for the next run as
  // they would stay in a folder: name -> bytes.
  let written = new Map();
  const tones = []; // the speaker's frequencies, as the program switched it
  let cp437 = null; // code point -> code page 437 byte, from the program's own table
  let current = null; // the run on screen
  let links = [];

  // The PC speaker, when the user allows sound.
  const speaker = {
    audio: null, gain: null, osc: null,
    enable(on) {
      if (on && !this.audio) {
        this.audio = new AudioContext();
        this.gain = this.audio.createGain();
        this.gain.gain.value = 0.04;
        this.gain.connect(this.audio.destination);
      }
      if (!on) this.tone(0);
      this.on = on;
    },
    tone(hz) {
      if (hz > 0 && this.on && this.audio) {
        if (!this.osc) {
          this.osc = this.audio.createOscillator();
          this.osc.type = 'square';
          this.osc.connect(this.gain);
          this.osc.start();
        }
        this.osc.frequency.setValueAtTime(hz, this.audio.currentTime);
      } else if (this.osc) {
        this.osc.stop();
        this.osc.disconnect();
        this.osc = null;
      }
    },
  };

  // One run of the program: what its front end calls (Module.page) and what the page asks.
  class Run {
    constructor() {
      this.keys = [];
      this.waiter = null;
      this.waiting = false;
      this.ended = false;
      this.stale = false;
      this.text = '';
      this.keysRead = 0;
      this.shown = -1;
      this.module = null;
      this.cmosFile = dropped.cmos; // the CMOS image this run uses
      this.cmos = dropped.cmos ? dropped.cmos.name : null;
    }
    show(rgba, text) {
      if (this.stale) return;
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), 720, 400), 0, 0);
      this.text = text;
    }
    takeKey() {
      if (this.keys.length === 0) return -1;
      this.keysRead += 1;
      return this.keys.shift();
    }
    keysWaiting() { return this.keys.length > 0 ? 1 : 0; }
    // Resolves with 1 when a key comes, 0 after ms milliseconds without one.
    waitKey(ms) {
      if (!this.stale && this.shown !== this.keysRead) {
        // The first wait after keys were acted on (the others are blink phases).
        this.shown = this.keysRead;
        this.idleAt = performance.now();
        refreshDownloads(this); // the files change only when keys are acted on
      }
      return new Promise((resolve) => {
        this.waiting = true;
        const timer = setTimeout(() => this.wake(0), ms);
        this.waiter = (why) => { clearTimeout(timer); resolve(why); };
      });
    }
    wake(why) {
      const waiter = this.waiter;
      this.waiter = null;
      this.waiting = false;
      if (waiter) waiter(why);
    }
    type(bytes) {
      if (this.ended || this.stale) return;
      this.keys.push(...bytes);
      this.typedAt = performance.now();
      this.wake(1);
    }
    tone(hz) {
      if (this.stale) return;
      tones.push(hz);
      speaker.tone(hz);
    }
  }

  function say(text) { $('status').textContent = text; }

  function message(line) {
    const box = $('messages');
    box.textContent += line + '\n';
  }

  // File names become safe names in the run's file system: no folders, no control characters.
  function safeName(name) {
    const cleaned = name.replace(/[^A-Za-z0-9._+\-() ]/g, '_').replace(/^\.+/, '_');
    return cleaned || 'file';
  }

  function commandLine() {
    const args = [];
    if (dropped.rom) args.push('--rom', 'rom/' + dropped.rom.name);
    if (dropped.even || dropped.odd) {
      if (!dropped.even || !dropped.odd) return { error: 'A BIOS pair needs both files, EVEN and ODD.' };
      args.push('--rom-pair', 'even/' + dropped.even.name, 'odd/' + dropped.odd.name);
    }
    if (dropped.option) {
      args.push('--option-rom', 'option/' + dropped.option.name + '@' + $('segment').value.trim());
    }
    if (dropped.cmos) args.push('--cmos', 'cmos/' + dropped.cmos.name);
    args.push('--video', $('video').value);
    args.push('--printer', 'geomatch.prn');
    const delay = new URLSearchParams(location.search).get('delay-ms');
    if (delay !== null) args.push('--delay-ms', delay);
    return { args };
  }

  function describe() {
    const parts = [];
    if (dropped.rom) parts.push('BIOS ' + dropped.rom.name);
    if (dropped.even && dropped.odd) parts.push('BIOS pair ' + dropped.even.name + ' + ' + dropped.odd.name);
    if (dropped.option) parts.push('option ROM ' + dropped.option.name);
    if (!dropped.rom && !(dropped.even && dropped.odd)) parts.unshift('the built-in AT compatible');
    parts.push(dropped.cmos ? 'CMOS image ' + dropped.cmos.name : 'CMOS in memory only');
    return parts.join(', ');
  }

  function download(name, bytes, what) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    links.push(url);
    const item = document.createElement('li');
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.textContent = name;
    item.append(a, ' ' + what + ' (' + bytes.length + ' bytes)');
    return item;
  }

  // The files a run has written: the CMOS image as it is now, listing files, printer output.
  function refreshDownloads(run) {
    const fs = run.module && run.module.FS;
    if (!fs) return;
    const items = [];
    if (run.cmos) {
      const bytes = fs.readFile(folder + '/cmos/' + run.cmos);
      items.push(download(run.cmos, bytes, 'the CMOS image as it is now'));
    }
    const files = new Map();
    for (const name of fs.readdir(folder).sort()) {
      const path = folder + '/' + name;
      if (!fs.isFile(fs.stat(path).mode)) continue;
      files.set(name, fs.readFile(path));
      items.push(download(name, files.get(name),
        name === 'geomatch.prn' ? 'printer output' : 'written by GEOMATCH'));
    }
    written = files;
    for (const url of links.splice(0, links.length - items.length)) URL.revokeObjectURL(url);
    const list = $('downloads');
    list.replaceChildren(...items);
    if (items.length === 0) {
      const none = document.createElement('li');
      none.textContent = 'None yet.';
      list.append(none);
    }
  }

  async function start() {
    if (current) {
      current.stale = true;
      current.wake(0);
    }
    speaker.tone(0);
    const run = new Run();
    current = run;
    $('ended').hidden = true;
    $('messages').textContent = '';
    $('report').textContent = '';
    const line = commandLine();
    if (line.error) {
      run.ended = true;
      message(line.error);
      say('Not started.');
      return;
    }
    say('Running on ' + describe() + '.');
    try {
      await runProgram(run, line.args);
    } catch (error) {
      if (run.stale) return;
      run.ended = true;
      speaker.tone(0);
      message('The program could not run in this browser: ' + (error.message || error));
      say('GEOMATCH stopped.');
    }
  }

  // One run in a new module instance: the files in, the program, the files out.
  async function runProgram(run, args) {
    const out = [];
    const module = await createGeomatch({
      page: run,
      print: (text) => { if (!run.stale) out.push(text); },
      printErr: (text) => { if (!run.stale) message(text); },
    });
    if (run.stale) return;
    run.module = module;
    if (!cp437) {
      cp437 = new Map();
      for (let b = 1; b < 256; b++) cp437.set(module.ccall('gm_web_cp437_unicode', 'number', ['number'], [b]), b);
    }
    const fs = module.FS;
    fs.mkdir(folder);
    for (const role of Object.keys(dropped)) {
      if (!dropped[role]) continue;
      fs.mkdir(folder + '/' + role);
      fs.writeFile(folder + '/' + role + '/' + dropped[role].name, dropped[role].bytes);
    }
    for (const [name, bytes] of written) fs.writeFile(folder + '/' + name, bytes);
    fs.chdir(folder);
    canvas.focus();
    const status = await module.ccall('gm_web_run', 'number', ['string'], [args.join('\n')],
      { async: true });
    if (run.stale) return;
    run.ended = true;
    run.status = status;
    speaker.tone(0);
    refreshDownloads(run);
    if (run.cmosFile && dropped.cmos === run.cmosFile) {
      // The next run starts from the image as this one left it, as the file would in a terminal.
      dropped.cmos.bytes = fs.readFile(folder + '/cmos/' + run.cmos);
    }
    const words = status === 0 ? 'GEOMATCH ended.' : 'GEOMATCH stopped (exit status ' + status + ').';
    $('report').textContent = words + (out.length ? '\n' + out.join('\n') : '');
    $('ended').hidden = false;
    say(words);
  }

  function keyBytes(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    if (event.key in extended) return [0, extended[event.key]];
    if (event.key in plain) return [plain[event.key]];
    const chars = Array.from(event.key);
    if (chars.length !== 1) return null;
    const cp = chars[0].codePointAt(0);
    if (cp >= 0x20 && cp < 0x7f) return [cp];
    const byte = cp437 && cp437.get(cp);
    return byte ? [byte] : null;
  }

  canvas.addEventListener('keydown', (event) => {
    const bytes = keyBytes(event);
    if (!bytes || !current) return;
    event.preventDefault();
    current.type(bytes);
  });
  canvas.addEventListener('click', () => canvas.focus());

  async function take(role, file, zone) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    dropped[role] = { name: safeName(file.name), bytes };
    if (role === 'rom') { dropped.even = null; dropped.odd = null; }
    if (role === 'even' || role === 'odd') dropped.rom = null;
    showDropped();
    say('Ready: ' + describe() + '. Press Start again to run on these files.');
    zone.classList.remove('over');
  }

  function showDropped() {
    for (const zone of document.querySelectorAll('.drop')) {
      const file = dropped[zone.dataset.role];
      zone.classList.toggle('loaded', !!file);
      zone.querySelector('.name').textContent = file ? file.name : '';
    }
  }

  for (const zone of document.querySelectorAll('.drop')) {
    const role = zone.dataset.role;
    zone.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (file) take(role, file, zone);
    });
    zone.querySelector('input').addEventListener('change', (event) => {
      const file = event.target.files[0];
      if (file) take(role, file, zone);
      event.target.value = '';
    });
  }

  $('start').addEventListener('click', start);
  $('again').addEventListener('click', start);
  $('forget').addEventListener('click', () => {
    for (const role of Object.keys(dropped)) dropped[role] = null;
    written = new Map();
    showDropped();
    say('Ready: ' + describe() + '. Press Start again to run.');
  });
  $('sound').addEventListener('change', (event) => speaker.enable(event.target.checked));

  // What the page's own tests read: the screen as text, and whether the run waits for a key.
  window.geomatch = {
    screenText: () => (current ? current.text : ''),
    idle: () => !!current && current.waiting && current.keys.length === 0,
    ended: () => !!current && current.ended,
    status: () => (current ? current.status : undefined),
    tones: () => tones.slice(),
    // When the last key was typed, and when the program last began to wait with no key left.
    timing: () => (current ? { typedAt: current.typedAt, idleAt: current.idleAt } : {}),
    start,
  };

  start();
})();
