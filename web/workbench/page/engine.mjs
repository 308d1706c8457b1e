// The bridge to the suite's WebAssembly engine: the programs (suite.mjs),
// each run in a fresh instance, for what a run produces (the block file at
// "Calibrate", lsqcal's fit, blockview's overlay, blockexport's files); and
// the library face (library.mjs), one long-lived instance, for what a
// function answers: whether an entry takes a typed line and what it reads,
// the position under the cursor, the pixel of a position. The library's
// functions are the programs' own routines, so their answers are the
// dialogue's.
//
// Served from the build folder, the engine is ../suite.mjs and
// ../library.mjs with the modules beside them. The self-contained page
// (opened from disk, where a page may not import or fetch the files beside
// it) carries them in a <script type="application/json" id="velorin-engine">
// element:
//   { "suite": base64 of suite.mjs,
//     "programs": { "conecal": { "module": base64 of conecal.mjs,
//                                "wasm": base64 of conecal.wasm }, ... },
//     "library": { "face": base64 of library.mjs,
//                  "module": base64 of velorin-library.mjs,
//                  "wasm": base64 of velorin-library.wasm } }

import { byte_text, answer_line, split_position } from "./text.mjs";

function base64_bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function embedded_suite(carried) {
  const suite = await import(`data:text/javascript;base64,${carried.suite}`);
  suite.load_programs_with(async (program) => {
    const parts = carried.programs[program];
    if (!parts) throw new Error(`${program} is not carried by this page`);
    const [module, compiled] = await Promise.all([
      import(`data:text/javascript;base64,${parts.module}`),
      WebAssembly.compile(base64_bytes(parts.wasm)),
    ]);
    // The module's own address is a data: URL, from which no file can be
    // located; the WebAssembly is handed in, so no file is needed.
    const factory = (options) => module.default({ ...options, locateFile: (name) => name });
    return [factory, compiled];
  });
  return suite;
}

async function embedded_library(carried) {
  const face = await import(`data:text/javascript;base64,${carried.face}`);
  face.load_library_with(async () => {
    const [module, compiled] = await Promise.all([
      import(`data:text/javascript;base64,${carried.module}`),
      WebAssembly.compile(base64_bytes(carried.wasm)),
    ]);
    return [(options) => module.default({ ...options, locateFile: (name) => name }), compiled];
  });
  return face.open_library();
}

// The bridge over suite.mjs and the library: { run, programs, has(program),
// library }, where run(program, options) resolves to the result of
// suite.mjs with out: standard output as text (one character per byte), err
// likewise, and library is library.mjs's open library (or null).
export function bridge(suite, library = null) {
  return {
    library,
    programs: suite.programs,
    has: (program) => suite.programs.includes(program),
    async run(program, options) {
      const result = await suite.run(program, options);
      result.out = byte_text(result.stdout);
      result.err = byte_text(result.stderr);
      return result;
    },
  };
}

// Resolves to a library instance: from the page's carried library (the
// engine element's "library" member), or, with null, the one beside the
// page. A page and a worker each open their own.
export function open_library_instance(carried_library) {
  return carried_library ? embedded_library(carried_library)
    : import("../library.mjs").then((face) => face.open_library());
}

// Resolves to suite.mjs: from the page's carried engine (its "suite" and
// "programs" members; a worker may be handed only the programs it runs),
// or, with null, the one beside the page.
export function open_suite_instance(carried) {
  return carried ? embedded_suite(carried) : import("../suite.mjs");
}

// Opens the engine: resolves to its bridge, with the carried engine (null
// when the engine is beside the page) from which a worker opens its own
// suite and library instances.
export async function open_engine(doc) {
  const carrier = doc.getElementById("velorin-engine");
  const carried = carrier ? JSON.parse(carrier.textContent) : null;
  const [suite, library] = await Promise.all([
    open_suite_instance(carried),
    open_library_instance(carried?.library ?? null),
  ]);
  return { ...bridge(suite, library), carried };
}

// --- what a typed line gives, by the entry routines themselves ---

const exit_note = "E is the exit answer: here the program takes it as 0";

// The user's line for a refusal reason of the library.
const angle_refusals = {
  too_long: "longer than 79 characters, which no entry takes",
  no_number: "not an angle the programs read: type degrees, minutes and seconds separated by " +
    "blanks (47 30 0, 47 30, 47.5, 47,5)",
  minutes_range: "minutes must be at least 0 and below 60",
  seconds_range: "seconds must be at least 0 and below 60",
};
const bounds_words = {
  latitude: "a latitude lies from -90 to 90 (south negative)",
  longitude: "a longitude lies from -180 to 180 (west negative)",
};
const pixel_refusals = {
  too_long: "longer than 79 characters, which no entry takes",
  no_number: "not a pixel the programs read: type a whole number",
  minus_one: "-1 is not taken as a pixel",
  outside_32_bits: "beyond the signed 32-bit range",
};

// What a calibration entry makes of a typed angle (kind "latitude" or
// "longitude"): { text, accepted: true, value, shown, decimal[, note] } with
// shown the program's text for the coordinate ("48.500000 (48¡30'0.00\"N)")
// and decimal its decimal part, or { text, accepted: false, message }.
export function angle_verdict(library, kind, text) {
  const line = answer_line(text);
  const answer = library.read_angle(line, kind);
  if (answer.refused) {
    const message = line.trim() === "" ? "empty: type degrees, minutes and seconds (47 30 0), or degrees (47.5)"
      : answer.refused === "outside_bounds" ? `out of range: ${bounds_words[kind]}`
        : angle_refusals[answer.refused] ?? answer.refused;
    return { text, accepted: false, message };
  }
  const value = answer.exit ? 0 : answer.value;
  const position = split_position(kind === "latitude"
    ? library.format_position(value, 0) : library.format_position(0, value));
  const verdict = kind === "latitude"
    ? { text, accepted: true, value, shown: position.latitude, decimal: position.lat_text }
    : { text, accepted: true, value, shown: position.longitude, decimal: position.lon_text };
  if (answer.exit) verdict.note = exit_note;
  return verdict;
}

// What a calibration entry makes of a typed pixel: { accepted: true, value }
// or { accepted: false, message }.
export function pixel_verdict(library, text) {
  const line = answer_line(text);
  const answer = library.read_pixel(line);
  if (answer.refused) {
    return { accepted: false, message: line.trim() === "" ? "empty: type a whole number"
      : pixel_refusals[answer.refused] ?? answer.refused };
  }
  return answer.exit ? { accepted: true, value: 0, note: exit_note } : { accepted: true, value: answer.value };
}

