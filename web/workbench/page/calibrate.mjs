// Calibrate: the answer text of the chosen method is built from the points
// and values, the method's program runs on it, and what it did is kept as
// app.result:
//   { method, ok, program, answers (the whole standard input, text),
//     entries (the calibration entry lines), name (the block's file name),
//     block (the file's bytes), block_text, transcript, failure (plain words),
//     width, height (the scan it was made on), lsq (lsqcal's report) }

import { answer_text, loop_prompts } from "./methods.mjs";
import { answer_line, base_name, byte_text, shown } from "./text.mjs";

const no_solution = "Equations have no solution, perhaps illegal parameters?";
const cannot_create = "Error creating output file!";

// What usually makes a method's equations unsolvable.
const usual_causes = {
  conecal: "two rows with the same latitude or two columns with the same longitude, two " +
    "grid points on the same pixel, or a grid that runs against the image (longitudes must " +
    "grow to the right and latitudes upward) so that the search for the grid nodes runs away",
  quadcal: "two columns with the same X or two rows with the same Y, or positions that run " +
    "against the image (longitudes must grow to the right and latitudes upward), so that the " +
    "search for the grid nodes runs away",
  rectcal: "a rectangle without width or height: left and right longitude, or bottom and " +
    "top latitude, are equal",
  rectfree: "the three points lie on one line: the same latitude, the same longitude, or a " +
    "point given twice",
};

// The console as the user would have seen it: each answer written after the
// prompt that asked for it. prompts[i] is the prompt of answers[i]; when a
// prompt cannot be found the rest is shown as the program wrote it.
export function transcript(out, prompts, answers) {
  let text = "";
  let at = 0;
  for (let i = 0; i < answers.length; ++i) {
    const found = out.indexOf(prompts[i], at);
    if (found < 0) break;
    const end = found + prompts[i].length;
    text += out.slice(at, end) + answers[i] + "\n";
    at = end;
  }
  return shown(text + out.slice(at));
}

// Runs a dialogue calibrator on the entries (all present and accepted).
export async function calibrate_dialogue(app, method, entries, file_name) {
  const answers = answer_text(entries, file_name);
  const result = await app.engine.run(method, { stdin: answers });
  const prompts = [...entries.map((e) => e.prompt), loop_prompts.latitude, loop_prompts.x, loop_prompts.file];
  const lines = [...entries.map((e) => answer_line(e.text)), "E", "E", file_name];
  const made = {
    method, program: method, answers, entries: entries.map((e) => answer_line(e.text)),
    transcript: transcript(result.out, prompts, lines),
    status: result.status, width: app.image?.width, height: app.image?.height,
  };
  const written = Object.entries(result.files);
  if (result.status === 0 && written.length === 1) {
    const [name, bytes] = written[0];
    return { ...made, ok: true, name, block: bytes, block_text: byte_text(bytes) };
  }
  return { ...made, ok: false, failure: failure_words(method, result, file_name) };
}

// The program's failure in plain words.
function failure_words(method, result, file_name) {
  if (result.out.includes(no_solution)) {
    return `${method} stopped with “${no_solution}”: the calibration data do not define a map, ` +
      `so no block was made. Usual causes: ${usual_causes[method]}.`;
  }
  if (result.out.includes(cannot_create)) {
    return `${method} could not create a file named “${file_name}” (“${cannot_create}”): ` +
      "choose a plain file name, without folders.";
  }
  if (result.status === null) return `${method} stopped abnormally: ${result.trap}`;
  if (result.err) return `${method} failed: ${result.err.trim()}`;
  return `${method} ended (status ${result.status}) without writing the block; see the console transcript.`;
}

// The block's file name as the programs will take it: a file name is one
// word, so only its last path part, and no blanks.
export function block_file_name(text) {
  const name = base_name(String(text).trim()).replace(/\s+/g, "_");
  return name === "" ? "map.txt" : name;
}
