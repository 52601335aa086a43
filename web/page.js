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

// Per-run settings in the address, which override the stored ones for one
// run and are never stored, as the Linux program's options do; each with the
// stored setting it stands for and its range.
const OVERRIDES = [
  {parameter: 'hands', setting: 'MaxHands', min: 1, max: 1000},
  {parameter: 'hand-size', setting: 'HandSize', min: 1, max: 1000},
  {parameter: 'background', setting: 'DrawBG', min: 0, max: 1},
  {parameter: 'skin-tones', setting: 'Skintone', min: 0, max: 1},
];

const UINT32_MAX = 4294967295;

const element = id => document.getElementById(id);

function showError(message) {
  const box = element('error');
  box.textContent = box.hidden ? message : box.textContent + '\n' + message;
  box.hidden = false;
}

function showStatus(text) {
  element('status').textContent = text;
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

// A whole number from the address within low..high; undefined when absent.
// Written as the Linux program takes it: decimal digits, an optional minus.
function integerParameter(parameters, name, low, high) {
  if (!parameters.has(name))
    return undefined;
  const text = parameters.get(name);
  if (!/^-?[0-9]+$/.test(text) || Number(text) < low || Number(text) > high)
    throw new Error(`${name} must be a whole number from ${low} to ${high}, not "${text}"`);
  return Number(text);
}

// A number above zero from the address; undefined when absent.
function positiveParameter(parameters, name, high) {
  if (!parameters.has(name))
    return undefined;
  const text = parameters.get(name);
  const value = text.trim() === text && text !== '' ? Number(text) : NaN;
  if (!(value > 0) || !Number.isFinite(value) || value > high)
    throw new Error(`${name} must be a number above 0 and at most ${high}, not "${text}"`);
  return value;
}

// What the address asks for. Throws with a message naming a bad parameter.
function readAddress() {
  const parameters = new URLSearchParams(window.location.search);
  const run = {
    seed: integerParameter(parameters, 'seed', 0, UINT32_MAX),
    simulate: positiveParameter(parameters, 'simulate', Infinity),
    fps: positiveParameter(parameters, 'fps', 10000),
    showFps: parameters.has('show-fps') && parameters.get('show-fps') !== '0',
    overrides: {},
  };
  for (const override of OVERRIDES)
    run.overrides[override.setting] = integerParameter(parameters, override.parameter, override.min, override.max);
  if (run.fps !== undefined && run.simulate === undefined)
    throw new Error('fps sets the frame rate of simulate, which is not given');
  return run;
}

// The module's arguments for a run: -1 where the address gives nothing.
function given(value) {
  return value === undefined ? -1 : value;
}

function runScene(run) {
  const started = Module.ccall('KbStartScene', 'boolean',
    ['number', 'number', 'number', 'number', 'number', 'boolean'],
    [given(run.seed), ...SETTINGS.map(setting => given(run.overrides[setting.name])), run.showFps]);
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
// report appears once the run has finished.
function runSimulation(run) {
  element('settings').hidden = true;
  element('stage').hidden = true;
  showStatus(`Simulating ${run.simulate} seconds…`);
  // After the status has been drawn: the run holds the page until it ends.
  window.setTimeout(() => {
    simulateLines = [];
    const status = Module.ccall('KbSimulate', 'number',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number'],
      [run.simulate, run.fps === undefined ? 60 : run.fps, given(run.seed),
       ...SETTINGS.map(setting => given(run.overrides[setting.name]))]);
    const report = element('simulate-output');
    report.textContent = simulateLines.map(line => line + '\n').join('');
    report.dataset.status = String(status);
    report.hidden = false;
    simulateLines = null;
    showStatus('');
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
      input.value = String(Math.min(Math.max(value, setting.min), setting.max));
      const output = input.parentElement.querySelector('output');
      output.textContent = input.value;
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

let simulateLines = null;
let pageRun = null;
try {
  pageRun = readAddress();
} catch (error) {
  showError(error.message);
}

var Module = {
  canvas: element('canvas'),
  print(line) {
    console.log(line);
    if (simulateLines)
      simulateLines.push(line);
  },
  printErr(line) {
    console.warn(line);
  },
  showError,
  onAbort(what) {
    showError(`The program stopped: ${what}`);
  },
  onRuntimeInitialized() {
    showStatus('');
    if (!pageRun)
      return;
    if (pageRun.simulate !== undefined) {
      runSimulation(pageRun);
    } else {
      setUpForm(pageRun);
      runScene(pageRun);
    }
  },
};

showStatus('Loading…');

if ('serviceWorker' in navigator && window.location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('service-worker.js').catch(error =>
    console.warn(`The page will not work offline: ${error.message}`));
}
