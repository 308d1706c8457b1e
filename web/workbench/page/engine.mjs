// The bridge to the suite's WebAssembly engine (suite.mjs). Every answer the
// page gives comes from a run of a real program: whether an entry is
// accepted (the program rings the bell "\a" and repeats its prompt when it
// is not), what a program reads from an entry (the position or pixel it
// shows back), and the runs themselves.
//
// Served from the build folder, the engine is ../suite.mjs with the modules
// beside it. The self-contained page (opened from disk, where a page may not
// import or fetch the files beside it) carries the engine and the modules in
// a <script type="application/json" id="velorin-engine"> element:
//   { "suite": base64 of suite.mjs,
//     "programs": { "conecal": { "module": base64 of conecal.mjs,
//                                "wasm": base64 of conecal.wasm }, ... } }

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

// The bridge over suite.mjs: { run, programs, has(program) }, where
// run(program, options) resolves to the result of suite.mjs with
// out: standard output as text (one character per byte), err likewise.
export function bridge(suite) {
  return {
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

// Opens the engine: resolves to its bridge.
export async function open_engine(doc) {
  const carrier = doc.getElementById("velorin-engine");
  const suite = carrier
    ? await embedded_suite(JSON.parse(carrier.textContent))
    : await import("../suite.mjs");
  return bridge(suite);
}

// The answers before entry `index`, each one the user's line when it is
// accepted and "0" (which every entry routine takes) when it is missing or
// refused, so that the program reaches the entry in question.
function lines_before(entries, index, accepted) {
  let text = "";
  for (let i = 0; i < index; ++i) {
    const e = entries[i];
    text += (e.text !== null && accepted(e) ? answer_line(e.text) : "0") + "\n";
  }
  return text;
}

// Asks `program` whether it accepts `candidate` at entry `index` of its
// calibration dialogue (entries as methods.dialogue_entries gives them):
// the program is run up to that entry with the candidate as the answer, and
// refuses it when it answers with the bell and the same prompt again.
// accepted(entry) tells which earlier answers may be sent as they are.
export async function entry_accepted(engine, program, entries, index, candidate, accepted) {
  const stdin = lines_before(entries, index, accepted) + answer_line(candidate) + "\n";
  const result = await engine.run(program, { stdin });
  return !result.out.includes("\u0007" + entries[index].prompt);
}

// What the suite's angle entry reads from a line: rectcal is given the line
// as its bottom latitude (or left longitude) and shows the corner's position
// back. Resolves to { accepted, shown, value } with shown the program's text
// for that coordinate ("48.500000 (48¡30'0.00\"N)") and value its decimal.
export async function read_angle_as(engine, kind, text) {
  const line = answer_line(text);
  const prompt = kind === "latitude" ? "Latitude (bottom)  : " : "\nLongitude (left)   : ";
  const stdin = kind === "latitude" ? `${line}\n0\n0\n0\n` : `0\n0\n${line}\n0\n`;
  const result = await engine.run("rectcal", { stdin });
  if (result.out.includes("\u0007" + prompt)) return { accepted: false };
  const at = result.out.indexOf("Pixel Coordinates for ");
  const position = at < 0 ? null : split_position(result.out.slice(at + 22));
  if (!position) return { accepted: true };
  return kind === "latitude"
    ? { accepted: true, shown: position.latitude, value: position.lat, decimal: position.lat_text }
    : { accepted: true, shown: position.longitude, value: position.lon, decimal: position.lon_text };
}

// What the suite's pixel entry reads from a line: quadcal is given it as
// its left column (or bottom row) and shows the node's pixel back ("%LG").
// Resolves to { accepted, value } (value null when the shown number is
// rounded: a million or more).
export async function read_pixel_as(engine, axis, text) {
  const line = answer_line(text);
  const stdin = axis === "x" ? `${line}\n0\n0\n0\n0\n0\n` : `0\n0\n0\n${line}\n0\n0\n`;
  const prompt = axis === "x" ? "X (left)   : " : "\nY (bottom) : ";
  const result = await engine.run("quadcal", { stdin });
  if (result.out.includes("\u0007" + prompt)) return { accepted: false };
  const match = /WGS84 Coordinates for X = ([^,]*), Y = ([^:]*):/.exec(result.out);
  const shown = match ? match[axis === "x" ? 1 : 2] : null;
  const value = shown !== null && /^-?\d+$/.test(shown) ? Number(shown) : null;
  return { accepted: true, shown, value };
}

// Why an angle the programs refused was refused, found by asking again with
// a part of it: as the other kind of angle (a latitude beyond 90 is still a
// longitude), and with its degrees alone (the minutes or seconds were out of
// range). The verdict itself is always the program's; this only explains it.
export async function why_angle_refused(engine, kind, text) {
  const line = answer_line(text);
  if (line.trim() === "") return "empty: type degrees, minutes and seconds (47 30 0), or degrees (47.5)";
  if (line.length > 79) return "longer than 79 characters, which no entry takes";
  if (line[0] === " " && /^\s+[Ee]/.test(line)) return "a blank before E: the exit answer must start the line";
  const degrees_only = line.trim().split(/\s+/)[0];
  const whole = kind === "latitude" ? "a latitude lies from -90 to 90 (south negative)"
    : "a longitude lies from -180 to 180 (west negative)";
  if (kind === "latitude" && (await read_angle_as(engine, "longitude", line)).accepted) {
    return `beyond 90 degrees: ${whole}`;
  }
  if (degrees_only !== line.trim() && (await read_angle_as(engine, kind, degrees_only)).accepted) {
    return "minutes and seconds must be at least 0 and below 60";
  }
  if (kind === "latitude" && (await read_angle_as(engine, "longitude", degrees_only)).accepted) {
    return `beyond 90 degrees: ${whole}`;
  }
  return `not an angle the programs read, or out of range: type degrees, minutes and seconds ` +
    `separated by blanks (47 30 0, 47 30, 47.5, 47,5); ${whole}`;
}

export function why_pixel_refused(text) {
  const line = answer_line(text);
  if (line.trim() === "") return "empty: type a whole number";
  if (line.length > 79) return "longer than 79 characters, which no entry takes";
  return "not a pixel the programs read: a whole number, not -1, within the signed 32-bit range";
}
