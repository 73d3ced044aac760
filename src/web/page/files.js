// The files dropped on the page: each checked by its size before it is read, the two chips of
// a split BIOS told apart by their content, the command line of a run made from them, and the
// program's messages about them put in the words of the page.
'use strict';

const geomatchFiles = (() => {
  // What each drop zone takes, the words the page uses for it, and the option of the run.
  const roles = {
    rom: { what: 'system BIOS', option: '--rom' },
    even: { what: 'EVEN chip', option: '--rom-pair' },
    odd: { what: 'ODD chip', option: '--rom-pair' },
    option: { what: 'option ROM', option: '--option-rom' },
    cmos: { what: 'CMOS image', option: '--cmos' },
  };
  const maxRom = 1024 * 1024; // the largest ROM image the program reads
  const cmosSizes = [64, 128, 256, 512]; // what emulators and real machines keep

  // The files the user dropped, by role: { name, bytes }.
  const dropped = { rom: null, even: null, odd: null, option: null, cmos: null };
  let tools = null; // a module instance for questions about files, made when first needed

  // File names become safe names in the run's file system: no folders, no control characters.
  function safeName(name) {
    const cleaned = name.replace(/[^A-Za-z0-9._+\-() ]/g, '_').replace(/^\.+/, '_');
    return cleaned || 'file';
  }

  // Why a file of this size cannot be taken for role; empty when it can.
  function sizeProblem(role, size) {
    if (role === 'cmos') {
      return cmosSizes.includes(size) ? ''
        : `${size} bytes; a CMOS image is 64, 128, 256 or 512 bytes`;
    }
    if (size === 0) return 'an empty file';
    if (size > maxRom) return `${size} bytes, too large for a ROM image (at most 1 MiB)`;
    return '';
  }

  const refusal = (role, name, why) => `The ${roles[role].what} ${name} was not taken: ${why}.`;

  // Which of two chips holds the even bytes, asked of the program's own rule: 1 the first,
  // 2 the second, 3 either, 0 neither.
  async function pairOrder(first, second) {
    tools = tools || createGeomatch({ print: () => {}, printErr: () => {} });
    const module = await tools;
    module.FS.writeFile('/first', first);
    module.FS.writeFile('/second', second);
    try {
      return module.ccall('gm_web_pair_order', 'number', ['string', 'string'], ['/first', '/second']);
    } finally {
      module.FS.unlink('/first');
      module.FS.unlink('/second');
    }
  }

  async function takePair(a, b) {
    const [nameA, nameB] = [safeName(a.name), safeName(b.name)];
    for (const [file, name] of [[a, nameA], [b, nameB]]) {
      const why = sizeProblem('even', file.size);
      if (why) return { error: `The chip ${name} was not taken: ${why}.` };
    }
    if (a.size !== b.size) {
      return { error: `${nameA} and ${nameB} were not taken: the two chips of one BIOS are of ` +
        `one size, and these have ${a.size} and ${b.size} bytes.` };
    }
    const [bytesA, bytesB] = [new Uint8Array(await a.arrayBuffer()), new Uint8Array(await b.arrayBuffer())];
    let order;
    try {
      order = await pairOrder(bytesA, bytesB);
    } catch (error) {
      return { error: `${nameA} and ${nameB} were not taken: the page could not compare them in ` +
        `this browser (${error.message || error}).` };
    }
    if (order === 0) {
      return { error: `${nameA} and ${nameB} were not taken: in neither order do they give a ` +
        'system BIOS (a jump at F000:FFF0 and a date at F000:FFF5). Are they the two chips of one BIOS?' };
    }
    const [even, odd] = order === 2 ? [[nameB, bytesB], [nameA, bytesA]] : [[nameA, bytesA], [nameB, bytesB]];
    dropped.even = { name: even[0], bytes: even[1] };
    dropped.odd = { name: odd[0], bytes: odd[1] };
    dropped.rom = null;
    const how = order === 3 ? 'in the order dropped (either order gives a system BIOS)' : 'by their content';
    return { ready: `${even[0]} taken as the EVEN chip and ${odd[0]} as the ODD chip, ${how}.` };
  }

  // Takes the files dropped on the zone of role (two on a BIOS zone: the chips of a pair).
  // Resolves with { ready: what was taken } or { error: why nothing was }; a file is read
  // only once its size is known to be usable, and a refusal leaves the files as they were.
  async function take(role, files) {
    const list = Array.from(files);
    const bios = role === 'rom' || role === 'even' || role === 'odd';
    if (list.length === 2 && bios) return takePair(list[0], list[1]);
    if (list.length !== 1) {
      return { error: `${list.length} files were dropped on the ${roles[role].what}: it takes one` +
        (bios ? ' (or the two chips of a pair at once).' : '.') };
    }
    const file = list[0];
    const name = safeName(file.name);
    const why = sizeProblem(role, file.size);
    if (why) return { error: refusal(role, name, why) };
    dropped[role] = { name, bytes: new Uint8Array(await file.arrayBuffer()) };
    if (role === 'rom') { dropped.even = null; dropped.odd = null; }
    if (role === 'even' || role === 'odd') dropped.rom = null;
    return { ready: `The ${roles[role].what} ${name} taken.` };
  }

  function forget() {
    for (const role of Object.keys(dropped)) dropped[role] = null;
  }

  // The run's files, under a folder for each role, as the command line names them.
  function commandLine(segment) {
    const args = [];
    if (dropped.rom) args.push('--rom', 'rom/' + dropped.rom.name);
    if (dropped.even || dropped.odd) {
      if (!dropped.even || !dropped.odd) {
        return { error: 'A BIOS pair needs both chips, EVEN and ODD (or drop both at once).' };
      }
      args.push('--rom-pair', 'even/' + dropped.even.name, 'odd/' + dropped.odd.name);
    }
    if (dropped.option) args.push('--option-rom', 'option/' + dropped.option.name + '@' + segment);
    if (dropped.cmos) args.push('--cmos', 'cmos/' + dropped.cmos.name);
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

  // A message of the program in the page's words: the dropped files by their names and what
  // they are instead of the options and folders of the run's command line.
  function plainWords(line, segment) {
    let text = line.replace(/^geomatch: /, '');
    let changed = false;
    const change = (from, to) => {
      const next = typeof from === 'string' ? text.split(from).join(to) : text.replace(from, to);
      changed = changed || next !== text;
      text = next;
    };
    for (const [role, file] of Object.entries(dropped)) {
      if (!file) continue;
      const words = `the ${roles[role].what} ${file.name}`;
      if (role === 'option') change(`option/${file.name}@${segment}`, `${words} at segment ${segment}`);
      change(`${role}/${file.name}`, words);
    }
    if (changed) change(/^(--rom-pair|--rom|--option-rom|--cmos) /, '');
    change(/try --rom-pair ODD EVEN( \(--rom-pair [^)]*\))?/,
      'drop the two chips the other way round, or both at once');
    change(/^--delay-ms (\S*):/, 'the page\'s address, delay-ms=$1:');
    return changed ? text.charAt(0).toUpperCase() + text.slice(1) : line;
  }

  return { dropped, take, forget, commandLine, describe, plainWords };
})();
