// The page around the scene: its address's parameters, the settings form,
// full screen, the simulate mode's report and the copy kept for offline use.
// knucklebrawl.js, loaded after this file, runs the program and calls back
// through Module.
'use strict';

// The settings as the module stores them (the same names), with the
// settings dialog's ranges and the module's defaults.
const SETTINGS = [
  {name: 'MaxHands', min: 10, max: 100, standard: 20},
  {name: 'HandSize', min: 50, max: 400, standard: 200},
  {name: 'DrawBG', standard: 0},
  {name: 'Skintone', standard: 0},
];

// The programs' options the page takes as parameters of its address, with
// their limits (RUN_OPTIONS, from run_options.js, which the build makes from
// the programs' table of options), by name.
const OPTION = Object.fromEntries(RUN_OPTIONS.map(option => [option.parameter, option]));

// Per-run settings in the address, which override the stored ones for one
// run and are never stored, as the Linux program's options do; each with the
// stored setting it stands for and its range (a switch is 0 or 1).
const OVERRIDES = RUN_OPTIONS.filter(option => option.setting).map(option => ({
  parameter: option.parameter,
  setting: option.setting,
  min: option.kind === 'whole' ? option.min : 0,
  max: option.kind === 'whole' ? option.max : 1,
}));

const UINT32_MAX = 4294967295;
// The most frames a simulation plays: the Linux program's --simulate limit.
const MAX_SIMULATED_FRAMES = 1e10;
// The counts of hands and sizes the module draws as they are, the ranges
// their options take: a stored one outside its range is clamped for the run.
const DRAWN_RANGE = Object.fromEntries(OVERRIDES.filter(override => OPTION[override.parameter].kind === 'whole')
  .map(override => [override.setting, {min: override.min, max: override.max}]));

const element = id => document.getElementById(id);

function showError(message) {
  const box = element('error');
  box.textContent = box.hidden ? message : box.textContent + '\n' + message;
  box.hidden = false;
  showStatus('');
}

function showStatus(text) {
  element('status').textContent = text;
}

// What the page changed on its own and why: shown until dismissed.
function showNotice(message) {
  const box = element('notice');
  const line = document.createElement('span');
  line.textContent = message;
  box.querySelector('.lines').append(line);
  box.hidden = false;
}

function readStorage(name) {
  try {
    return window.localStorage.getItem(name);
  } catch (e) {
    return null;
  }
}

function writeStorage(name, value) {
  try {
    window.localStorage.setItem(name, String(value));
    return true;
  } catch (e) {
    return false;
  }
}

// The stored value as the module reads it: a whole number of 32 bits, else
// the default.
function storedSetting(setting) {
  const text = readStorage(setting.name);
  if (text === null || !/^-?[0-9]+$/.test(text) || Number(text) < -2147483648 || Number(text) > UINT32_MAX)
    return setting.standard;
  return Number(text) | 0;
}

// Each parameter's text read as the Linux program reads its option's value:
// the value, or an Error saying what the parameter takes.
function wholeNumber(low, high) {
  return text => /^-?[0-9]+$/.test(text) && Number(text) >= low && Number(text) <= high ? Number(text)
    : new Error(`a whole number from ${low} to ${high}`);
}

// Decimal only, as the Linux program takes it: no "0x10", "Infinity" or blanks.
function positiveNumber(high, what) {
  return text => {
    const value = /^([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/.test(text) ? Number(text) : NaN;
    return value > 0 && value <= high ? value : new Error(what);
  };
}

// The readers of the parameters that are no stored setting, then of those
// that are (the order decides between two misspellings alike).
const PARAMETERS = {};
for (const option of RUN_OPTIONS.filter(option => !option.setting)) {
  if (option.kind === 'whole')
    PARAMETERS[option.parameter] = wholeNumber(option.min, option.max);
  else if (option.kind === 'switch')
    // Given alone, or as 1, it is on; 0 is off.
    PARAMETERS[option.parameter] =
      text => text === '' || text === '1' ? true : text === '0' ? false : new Error('1, 0 or no value');
  else if (option.parameter === 'simulate')
    // Any length: the frames it comes to are what is limited.
    PARAMETERS[option.parameter] = positiveNumber(Number.MAX_VALUE, 'a number of seconds above 0');
  else
    PARAMETERS[option.parameter] =
      positiveNumber(option.max, `a number of frames a second above 0 and at most ${option.max}`);
}
for (const override of OVERRIDES)
  PARAMETERS[override.parameter] = wholeNumber(override.min, override.max);

// The known parameter a misspelt one is nearest to, if it is near: at most
// two letters changed, added, removed or swapped.
function nearestParameter(name) {
  const distance = (a, b) => {
    const d = Array.from({length: a.length + 1}, (_, i) => [i, ...Array(b.length).fill(0)]);
    for (let j = 1; j <= b.length; j++)
      d[0][j] = j;
    for (let i = 1; i <= a.length; i++) {
      for (let j = 1; j <= b.length; j++) {
        d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
        if (i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1])
          d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
    return d[a.length][b.length];
  };
  const known = Object.keys(PARAMETERS).map(known => [distance(name.toLowerCase(), known), known]);
  known.sort((a, b) => a[0] - b[0]);
  return known[0][0] <= 2 ? known[0][1] : undefined;
}

// What the address asks for: {run, problems}, where each problem names a
// parameter and says what is wrong with it. Every parameter is judged, so
// that the page can name every bad one at once.
function readAddress(search) {
  const parameters = new URLSearchParams(search);
  const run = {overrides: {}};
  const values = {};
  const problems = [];
  const seen = new Set();
  for (const [name, text] of parameters) {
    if (seen.has(name))
      continue;
    seen.add(name);
    const read = PARAMETERS[name];
    if (!read) {
      const near = nearestParameter(name);
      problems.push({name, message: `"${name}" is not a parameter of this page` +
        (near ? ` (did you mean "${near}"?)` : '')});
    } else if (parameters.getAll(name).length > 1) {
      problems.push({name, message: `${name} is given more than once`});
    } else {
      const value = read(text);
      if (value instanceof Error)
        problems.push({name, message: `${name} must be ${value.message}, not "${text}"`});
      else
        values[name] = value;
    }
  }
  run.seed = values['seed'];
  run.simulate = values['simulate'];
  run.fps = values['fps'];
  run.showFps = values['show-fps'] ?? false;
  for (const override of OVERRIDES)
    run.overrides[override.setting] = values[override.parameter];
  if (parameters.has('fps') && !parameters.has('simulate'))
    problems.push({name: 'fps', message: 'fps sets the frame rate of simulate, which is not given'});
  if (run.simulate !== undefined) {
    const fps = run.fps ?? 60;
    const frames = Math.floor(run.simulate * fps + 0.5);
    if (!(frames >= 1 && frames <= MAX_SIMULATED_FRAMES))
      problems.push({name: 'simulate', message: `simulate at ${fps} frames a second must come to 1 to ` +
        `${MAX_SIMULATED_FRAMES} frames, not ${frames}`});
  }
  return {run, problems};
}

// An address that cannot run: the page names every bad parameter, shows
// the address's parameters as a form with the bad ones marked, to be
// corrected and run again, and offers a run with the defaults.
function showAddressProblems(problems) {
  const names = [...new Set(problems.map(problem => problem.name))];
  showError(`The address has ${names.length === 1 ? 'a bad parameter' : 'bad parameters'}: ${names.join(', ')}.`);
  document.body.classList.add('address-error');
  const form = element('address');
  const fields = form.querySelector('.fields');
  const parameters = new URLSearchParams(window.location.search);
  const shown = new Set();
  for (const [name, text] of parameters) {
    if (shown.has(name))
      continue;
    shown.add(name);
    const messages = problems.filter(problem => problem.name === name).map(problem => problem.message);
    const row = document.createElement('label');
    const title = document.createElement('span');
    title.className = 'name';
    title.textContent = name;
    row.append(title);
    if (PARAMETERS[name]) {
      const input = document.createElement('input');
      input.name = name;
      input.value = text;
      input.setAttribute('aria-invalid', String(messages.length > 0));
      row.append(input);
    }
    for (const message of messages) {
      const why = document.createElement('span');
      why.className = 'why';
      why.textContent = PARAMETERS[name] ? message : message + '; left out when run again';
      row.append(why);
    }
    fields.append(row);
  }
  form.querySelector('a.defaults').href = window.location.pathname;
  form.hidden = false;
  form.querySelector('[aria-invalid=true]')?.focus();
}

// A stored count of hands or size outside what the module draws as it reads
// it (a count below 1 is a crowd without hands) is clamped for the run, with
// a notice; the stored value is left as it is.
function clampStoredSettings(run) {
  for (const setting of SETTINGS) {
    const range = DRAWN_RANGE[setting.name];
    if (!range || run.overrides[setting.name] !== undefined)
      continue;
    const stored = storedSetting(setting);
    const used = Math.min(Math.max(stored, range.min), range.max);
    if (used !== stored) {
      showNotice(`The stored ${setting.name} ${stored} is outside ${range.min} to ${range.max}; using ${used}.`);
      run.overrides[setting.name] = used;
    }
  }
}

// The module's arguments for a run: -1 where the address gives nothing.
function given(value) {
  return value === undefined ? -1 : value;
}

function runScene(run) {
  const started = Module.ccall('KbStartScene', 'boolean',
    ['number', 'number', 'number', 'number', 'number', 'boolean'],
    [given(run.seed), ...SETTING_SLOTS.map(name => given(run.overrides[name])), run.showFps]);
  if (!started && element('error').hidden)
    showError('The scene could not start: this browser offers no WebGL.');
  window.addEventListener('pagehide', () => Module.ccall('KbEndScene', null, [], []));
  // A page brought back from the browser's cache has ended its scene.
  window.addEventListener('pageshow', event => {
    if (event.persisted)
      window.location.reload();
  });
}

// The game without a picture, printed as the Linux program prints it; the
// report appears once the run has finished, and a failed run's reason (the
// program's error output) with it.
function runSimulation(run) {
  element('settings').hidden = true;
  element('stage').hidden = true;
  showStatus(`Simulating ${run.simulate} seconds…`);
  // After the status has been drawn: the run holds the page until it ends.
  window.setTimeout(() => {
    simulateLines = [];
    simulateErrors = [];
    const status = Module.ccall('KbSimulate', 'number',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number'],
      [run.simulate, run.fps === undefined ? 60 : run.fps, given(run.seed),
       ...SETTING_SLOTS.map(name => given(run.overrides[name]))]);
    const report = element('simulate-output');
    report.textContent = simulateLines.map(line => line + '\n').join('');
    report.dataset.status = String(status);
    report.hidden = false;
    showStatus('');
    if (status !== 0)
      showError(`The simulation failed (status ${status})` +
        (simulateErrors.length ? `: ${simulateErrors.join('\n')}` : '.'));
    simulateLines = simulateErrors = null;
  }, 50);
}

// The form shows the settings of the run: the stored ones, or those the
// address fixes. A change is stored and applied by loading the page again,
// since the module sets itself up once per load.
function setUpForm(run) {
  const form = element('settings');
  for (const setting of SETTINGS) {
    const input = form.elements[setting.name];
    const value = run.overrides[setting.name] ?? storedSetting(setting);
    if (input.type === 'checkbox') {
      input.checked = value !== 0;
    } else {
      // The number is the one drawn, even where the slider cannot reach it.
      input.value = String(Math.min(Math.max(value, setting.min), setting.max));
      const output = input.parentElement.querySelector('output');
      output.textContent = String(value);
      input.addEventListener('input', () => output.textContent = input.value);
    }
    input.addEventListener('change', () => {
      if (!writeStorage(setting.name, input.type === 'checkbox' ? (input.checked ? 1 : 0) : input.value)) {
        showError('This browser does not let the page store its settings.');
        return;
      }
      // A setting the address fixes for the run would hide the change.
      const address = new URL(window.location.href);
      for (const override of OVERRIDES)
        if (override.setting === setting.name)
          address.searchParams.delete(override.parameter);
      window.location.replace(address.href);
    });
  }
  const fps = form.elements['show-fps'];
  fps.checked = run.showFps;
  fps.addEventListener('change', () => Module.ccall('KbShowFps', null, ['boolean'], [fps.checked]));

  const fullScreen = element('full-screen');
  if (!document.fullscreenEnabled)
    fullScreen.hidden = true;
  fullScreen.addEventListener('click', () => {
    element('stage').requestFullscreen().catch(error => showError(`Full screen was refused: ${error.message}`));
  });
  form.hidden = false;
}

// What a failure to load the program means to whoever opened the page: the
// program's loader passes the failed request's event, or its text.
function describeAbort(what) {
  if (what instanceof Event || String(what).includes('[object '))
    return 'its files could not be loaded (is the page served, and is knucklebrawl.wasm beside it?)';
  return String(what);
}

let simulateLines = null;
let simulateErrors = null;
const address = readAddress(window.location.search);
const pageRun = address.problems.length ? null : address.run;

var Module = {
  canvas: element('canvas'),
  print(line) {
    console.log(line);
    if (simulateLines)
      simulateLines.push(line);
  },
  printErr(line) {
    console.warn(line);
    if (simulateErrors)
      simulateErrors.push(line);
  },
  showError,
  showNotice,
  onAbort(what) {
    showError(`The program stopped: ${describeAbort(what)}`);
  },
  onRuntimeInitialized() {
    showStatus('');
    if (!pageRun)
      return;
    if (pageRun.simulate !== undefined) {
      runSimulation(pageRun);
    } else {
      clampStoredSettings(pageRun);
      setUpForm(pageRun);
      runScene(pageRun);
    }
  },
};

element('notice').querySelector('button').addEventListener('click', () => element('notice').hidden = true);

if (window.location.protocol === 'file:') {
  // A browser lets no page opened as a file fetch its program.
  const folder = decodeURIComponent(window.location.pathname.replace(/\/[^/]*$/, '')) || '/';
  showError('This page must come from a web server: a page opened as a file cannot load its program. ' +
    'From the source folder, run ./run.sh --web and open http://127.0.0.1:8000/; or, in this folder, run ' +
    `python3 -m http.server --directory '${folder}' 8000 and open http://127.0.0.1:8000/.`);
} else {
  if (!pageRun)
    showAddressProblems(address.problems);
  showStatus('Loading…');
  const program = document.createElement('script');
  program.src = 'knucklebrawl.js';
  program.onerror = () => showError('The program (knucklebrawl.js) could not be loaded from the server.');
  document.body.append(program);
}

if ('serviceWorker' in navigator && window.location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('service-worker.js').catch(error =>
    console.warn(`The page will not work offline: ${error.message}`));
}
