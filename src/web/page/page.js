// The page around GEOMATCH: one run of the program at a time (each in a fresh module instance,
// as each terminal run is a fresh process) on the dropped files (files.js), the keys (from the
// screen, or from the row of on-screen keys), sound and downloads.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const folder = '/geomatch'; // the run's current folder: listing files and printer output

  // The key table of the program (keys.js): a browser key name -> its key.
  const named = new Map(geomatchKeys.map((k) => [k.key, k]));
  const leaveKey = 'm'; // Ctrl+M moves the focus from the screen to the next control
  const { dropped } = geomatchFiles;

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
      this.typed = []; // every byte typed, for the page's tests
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
      this.segment = $('segment').value.trim();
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
      this.typed.push(...bytes);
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

  // The run's command line, each argument whole: the files, the settings and the numbers the
  // page's address may give.
  function commandLine(segment) {
    const line = geomatchFiles.commandLine(segment);
    if (line.error) return line;
    const args = line.args;
    args.push('--video', $('video').value, '--printer', 'geomatch.prn');
    const given = new Set();
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (name !== 'delay-ms') {
        return { error: `The page's address has a parameter ${JSON.stringify(name)} the page does not know (it knows delay-ms).` };
      }
      if (given.has(name)) return { error: 'The page\'s address gives delay-ms twice.' };
      if (!/^[0-9]{1,9}$/.test(value)) {
        return { error: `The page's address gives delay-ms=${JSON.stringify(value)}: expected a number of milliseconds.` };
      }
      given.add(name);
      args.push('--delay-ms', value);
    }
    return { args };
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
    const line = commandLine(run.segment);
    if (line.error) {
      run.ended = true;
      message(line.error);
      say('Not started: ' + line.error);
      return;
    }
    say('Running on ' + geomatchFiles.describe() + '.');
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
      printErr: (text) => { if (!run.stale) message(geomatchFiles.plainWords(text, run.segment)); },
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
    for (const arg of args) module.ccall('gm_web_arg', null, ['string'], [arg]);
    const status = await module.ccall('gm_web_run', 'number', [], [], { async: true });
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

  // The DOS bytes of a key the screen was given; null for a key the program has no use for.
  function keyBytes(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    const key = named.get(event.key);
    if (key) return event.shiftKey && key.shiftBytes ? key.shiftBytes : key.bytes;
    const chars = Array.from(event.key);
    if (chars.length !== 1) return null;
    const cp = chars[0].codePointAt(0);
    if (cp >= 0x20 && cp < 0x7f) return [cp];
    const byte = cp437 && cp437.get(cp);
    return byte ? [byte] : null;
  }

  // The control after the screen in the order of Tab.
  function leaveScreen() {
    const controls = Array.from(document.querySelectorAll('a[href], button, input, select, [tabindex]'))
      .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0);
    (controls[controls.indexOf(canvas) + 1] || controls[0]).focus();
  }

  // While a run goes on, the screen gives the program every key it has a use for, Tab too;
  // Ctrl+M leaves the screen. Once the run has ended, Tab moves on as it does elsewhere.
  canvas.addEventListener('keydown', (event) => {
    if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === leaveKey) {
      event.preventDefault();
      leaveScreen();
      return;
    }
    const bytes = keyBytes(event);
    if (!bytes || !current || current.ended || current.stale) return;
    event.preventDefault();
    current.type(bytes);
  });
  canvas.addEventListener('click', () => canvas.focus());

  // The row of on-screen keys, for a screen without a keyboard.
  for (const label of ['c', 'y', 'n', ...'0123456789', 'Up', 'Down', 'Left', 'Right', 'PgUp',
    'PgDn', 'Enter', 'Esc', 'F1']) {
    const key = geomatchKeys.find((k) => k.name === label);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = { Up: '\u2191', Down: '\u2193', Left: '\u2190', Right: '\u2192' }[label] || label;
    button.setAttribute('aria-label', label);
    button.dataset.key = label;
    button.addEventListener('click', () => {
      if (!current || current.ended || current.stale) say('GEOMATCH is not running: press Start again.');
      else current.type(key ? key.bytes : [label.charCodeAt(0)]);
    });
    $('keys').append(button);
  }

  let drops = 0; // drops handled, taken or refused
  async function take(role, files, zone) {
    zone.classList.remove('over');
    let taken;
    try {
      taken = await geomatchFiles.take(role, files);
    } catch (error) {
      taken = { error: `The dropped file could not be read: ${error.message || error}.` };
    }
    drops += 1;
    if (taken.error) {
      $('messages').textContent = taken.error + '\n';
      say(taken.error);
      return;
    }
    $('messages').textContent = '';
    showDropped();
    say(taken.ready + ' Press Start again to run on ' + geomatchFiles.describe() + '.');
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
      if (event.dataTransfer.files.length > 0) take(role, event.dataTransfer.files, zone);
    });
    zone.querySelector('input').addEventListener('change', (event) => {
      const files = Array.from(event.target.files);
      event.target.value = '';
      if (files.length > 0) take(role, files, zone);
    });
  }

  $('start').addEventListener('click', start);
  $('again').addEventListener('click', start);
  $('forget').addEventListener('click', () => {
    geomatchFiles.forget();
    written = new Map();
    showDropped();
    say('Ready: ' + geomatchFiles.describe() + '. Press Start again to run.');
  });
  $('sound').addEventListener('change', (event) => speaker.enable(event.target.checked));

  // What the page's own tests read: the screen as text, and whether the run waits for a key.
  window.geomatch = {
    screenText: () => (current ? current.text : ''),
    idle: () => !!current && current.waiting && current.keys.length === 0,
    ended: () => !!current && current.ended,
    status: () => (current ? current.status : undefined),
    tones: () => tones.slice(),
    drops: () => drops,
    typed: () => (current ? current.typed.slice() : []),
    // When the last key was typed, and when the program last began to wait with no key left.
    timing: () => (current ? { typedAt: current.typedAt, idleAt: current.idleAt } : {}),
    start,
  };

  start();
})();
