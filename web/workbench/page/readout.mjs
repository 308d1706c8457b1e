// The dialogue's two test loops, made visible: the position under the
// cursor is what the calibrator's pixel-to-geo loop answers for that pixel,
// and a typed position is marked where its geo-to-pixel loop puts it. Each
// question is a run of the calibrator with the calibration's own answers,
// then the test loops' answers, then the file name.

import { split_position, answer_line } from "./text.mjs";

const latitude_prompt = "\nLatitude  : ";
const longitude_prompt = "Longitude : ";

function loops_input(result, geo_lines, pixel_lines) {
  return result.entries.map((line) => `${line}\n`).join("") +
    geo_lines.map((line) => `${line}\n`).join("") + "E\n" +
    pixel_lines.map((line) => `${line}\n`).join("") + `E\n${result.name}\n`;
}

// Whether a calibration can answer the test-loop questions: the four
// dialogue calibrators can; an lsqcal block has no dialogue to ask.
export const has_test_loops = (result) => Boolean(result?.ok && result.entries && result.program !== "lsqcal");

// Positions of pixels [{ x, y }] by the pixel-to-geo loop: resolves to
// [{ text, lat, lon }] in the same order (text as the program prints it).
export async function positions_of(engine, result, pixels) {
  const run = await engine.run(result.program, {
    stdin: loops_input(result, [], pixels.flatMap((p) => [String(p.x), String(p.y)])),
  });
  const out = run.out;
  const answers = [];
  let at = 0;
  for (;;) {
    const found = out.indexOf("Position is ", at);
    if (found < 0) break;
    const end = out.indexOf("\n", found);
    const text = out.slice(found + 12, end < 0 ? out.length : end).replace(/:\s*$/, "");
    const position = split_position(text);
    answers.push({ text, lat: position?.lat, lon: position?.lon });
    at = end < 0 ? out.length : end;
  }
  return answers;
}

// The pixel of a typed position by the geo-to-pixel loop. Resolves to
// { x, y } or { refused: "latitude" | "longitude" } when the loop's entry
// refused the line.
export async function pixel_of(engine, result, latitude, longitude) {
  const lat = answer_line(latitude), lon = answer_line(longitude);
  const run = await engine.run(result.program, { stdin: loops_input(result, [lat, lon], []) });
  const out = run.out;
  if (out.includes("\u0007" + latitude_prompt)) return { refused: "latitude" };
  if (out.includes("\u0007" + longitude_prompt)) return { refused: "longitude" };
  const match = /X = (-?\d+)\nY = (-?\d+)\n/.exec(out);
  if (!match) return { refused: "latitude" };
  return { x: Number(match[1]), y: Number(match[2]) };
}

// Asks for the position under the cursor, one question at a time: while a
// run is going, only the latest pixel waits.
export function cursor_reader(app, show) {
  let running = false;
  let waiting = null;
  async function next() {
    if (running || waiting === null) return;
    const { pixel, result } = waiting;
    waiting = null;
    running = true;
    try {
      const [answer] = await positions_of(app.engine, result, [pixel]);
      if (app.result === result) show(pixel, answer);
    } finally {
      running = false;
      next();
    }
  }
  return (pixel) => {
    if (!pixel || !has_test_loops(app.result)) {
      waiting = null;
      show(pixel, null);
      return;
    }
    waiting = { pixel, result: app.result };
    next();
  };
}
