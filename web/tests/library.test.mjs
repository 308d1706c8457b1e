// The library face (library.mjs) against the programs themselves, run
// through suite.mjs: for many random typed lines, positions and pixels the
// functions' answers build the transcript of rectcal's two test loops, which
// must be byte for byte what rectcal prints; lsqcal's fit and report must be
// the lsqcal program's. Prints (does not assert) what one function call and
// one program run cost.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { shown, suite, web_bin } from "./support.mjs";

let library_module;
async function library() {
  library_module ??= await import(pathToFileURL(path.join(web_bin, "library.mjs")).href);
  return library_module.open_library();
}

// A small deterministic random source (xorshift32), so that a failure can
// be repeated from its seed.
function random_source(seed) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
  return {
    pick: (n) => next() % n,
    uniform: (low, high) => low + (high - low) * (next() / 4294967296),
  };
}

// A line as a user types it at an entry prompt: numbers with signs,
// decimal points and commas, degrees minutes seconds, exponents, junk,
// blanks, a degree sign, overlong lines. Never a line end.
const oddities = ["", "E", "e", "Exit", " E", "abc", "nan", "inf", "-1", "0x10", "1e", "\r",
  "\t", ",5", ".", "-", "12abc", "2147483648", "-2147483649", "99999999999999999999", "47°30'",
  "48 30 0 N"];
function typed_line(random) {
  const digits = (most) => {
    let d = "";
    for (let i = 0, n = 1 + random.pick(most); i < n; i++) d += String(random.pick(10));
    return d;
  };
  const number = () => {
    let n = ["-", "+", "", "", "", ""][random.pick(6)];
    n += digits(random.pick(4) === 0 ? 12 : 3);
    switch (random.pick(5)) {
      case 0: n += "." + digits(8); break;
      case 1: n += "," + digits(8); break;
      case 2: n += "e" + (random.pick(5) - 2); break;
      default: break;
    }
    return n;
  };
  if (random.pick(8) === 0) return oddities[random.pick(oddities.length)];
  let line = "";
  for (let i = 0, n = 1 + random.pick(4); i < n; i++) {
    line += random.pick(6) === 0 ? "\t" : " ".repeat(1 + random.pick(2));
    line += number();
    if (random.pick(12) === 0) line += oddities[random.pick(oddities.length)];
  }
  if (random.pick(3) === 0) line = line.replace(/^[ \t]+/, "");
  if (random.pick(20) === 0) line += " ".repeat(70 + random.pick(30));
  return line;
}

// A position typed as decimal degrees, or a pixel, that the entry takes.
const decimal_line = (random, limit) => random.uniform(-limit, limit).toFixed(random.pick(10));
const pixel_line = (random, low, high) => String(Math.floor(random.uniform(low, high)));

const latin1 = (bytes) => Buffer.from(bytes).toString("latin1");

// The rectcal session that sets up a rectangle and its corners, in the
// order rectcal asks: bottom, top, left, right, then X and Y of the
// bottom-left, bottom-right and top-left corners.
function set_up(rectangle, corners) {
  return [...rectangle, ...corners.flat()].map((v) => `${v}\n`).join("");
}

// Two maps whose every coefficient is a short binary fraction, written
// exactly in the block's eleven digits, so that the block the library reads
// holds the very doubles that rectcal computed and tests with:
// - fine: 2^23 pixels a degree of longitude, 2^24 of latitude, so that the
//   pixel of a position shows the typed angle to 1e-7 degrees; its inverse
//   (2^-23) is not short, so only its geo-to-pixel loop is compared;
// - coarse: 512 and 1024 pixels a degree, short both ways.
const fine_map = set_up([-64, 64, -128, 128],
  [[-(2 ** 30), 2 ** 30], [2 ** 30, 2 ** 30], [-(2 ** 30), -(2 ** 30)]]);
const coarse_map = set_up([40, 56, 0, 32], [[100, 16484], [16484, 16484], [100, 100]]);

const loops_start = "\n(Exit Loops by entering E<CR>)\n\n*** Test Coefficients: Geo -> Pixel ***";
const pixel_heading = "\n*** Test Coefficients: Pixel -> Geo ***";
const result_heading = "\nResult:\n=======\n\n";

// The answers of one test loop and the transcript that the library's
// answers predict for them. first and second are the loop's two entries
// (prompt, a function judging a line, where refused lines ring the bell
// before the prompt again); lines() gives candidate lines for each; after
// both are accepted, shown(first, second) is what the loop prints.
function loop_answers(lines_wanted, first, second, lines, shown) {
  let stdin = "";
  let expected = "";
  let pairs = 0;
  let refused = 0;
  while (pairs < lines_wanted) {
    const values = [];
    for (const entry of [first, second]) {
      expected += entry.prompt;
      for (;;) {
        const line = lines(entry);
        const answer = entry.read(line);
        if (answer.exit) continue;  // the loop's end comes last
        stdin += line + "\n";
        if ("value" in answer) {
          values.push(answer.value);
          break;
        }
        assert.ok(typeof answer.refused === "string", `a refusal gives its reason: ${line}`);
        expected += "\x07" + entry.prompt;
        refused++;
      }
    }
    expected += shown(...values);
    pairs++;
  }
  return { stdin, expected, refused };
}

// Runs rectcal with the session and the loops' answers, and returns its
// standard output, its block file and the library's reading of the block.
async function rectcal_with(session, geo_stdin, pixel_stdin, exit_lines) {
  const { run } = await suite();
  const result = await run("rectcal", {
    stdin: session + geo_stdin + exit_lines[0] + "\n" + pixel_stdin + exit_lines[1] + "\n" + "map.txt\n",
  });
  assert.equal(result.status, 0, latin1(result.stderr));
  return { stdout: latin1(result.stdout), file: latin1(result.files["map.txt"]) };
}

function assert_same_text(actual, expected, what) {
  if (actual === expected) return;
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) at++;
  const from = Math.max(0, at - 120);
  assert.fail(`${what}: rectcal and the library part at byte ${at}\n` +
    `  rectcal: ${shown(Buffer.from(actual.slice(from, at + 80), "latin1"), 400)}\n` +
    `  library: ${shown(Buffer.from(expected.slice(from, at + 80), "latin1"), 400)}`);
}

// The block of a map as rectcal computes it, read through the library from
// the file rectcal writes; the library writes it back byte for byte.
async function map_block(session) {
  const L = await library();
  const { file } = await rectcal_with(session, "", "", ["E", "E"]);
  const { block, error } = L.read_block(file, { name: "map.txt" });
  assert.ok(block, error);
  assert.equal(L.block_text(block), file.replaceAll("\r\n", "\n"));
  return block;
}

// The part of rectcal's output between the start of the loops and the
// result: the two loops.
function loops_of(stdout) {
  const start = stdout.indexOf(loops_start);
  const end = stdout.indexOf(result_heading, start);
  assert.ok(start >= 0 && end > start, "rectcal ran its test loops");
  return stdout.slice(start + loops_start.length, end);
}

test("typed angles: read_angle and pixel_of answer as rectcal's geo-to-pixel loop", async (t) => {
  const L = await library();
  const block = await map_block(fine_map);
  let refused = 0;
  let lines = 0;
  for (let seed = 1; seed <= 6; seed++) {
    const random = random_source(0x26000 + seed);
    const lat = { prompt: "\nLatitude  : ", read: (line) => L.read_angle(line, "latitude") };
    const lon = { prompt: "Longitude : ", read: (line) => L.read_angle(line, "longitude") };
    const geo = loop_answers(150, lat, lon,
      (entry) => random.pick(4) === 0 ? decimal_line(random, entry === lat ? 90 : 180) : typed_line(random),
      (la, lo) => {
        const { x, y } = L.pixel_of(block, la, lo);
        return `X = ${x}\nY = ${y}\n`;
      });
    const exit_line = ["E", "e", "Exit", "e5"][seed % 4];
    const { stdout } = await rectcal_with(fine_map, geo.stdin, "", [exit_line, "E"]);
    assert_same_text(loops_of(stdout), geo.expected + "\nLatitude  : " + pixel_heading + "\nX: ",
      `seed ${seed}`);
    refused += geo.refused;
    lines += geo.stdin.split("\n").length - 1;
  }
  t.diagnostic(`${lines} typed lines, ${refused} of them refused`);
});

test("typed pixels and positions: read_pixel, position_of and format_position answer as " +
     "rectcal's loops", async (t) => {
  const L = await library();
  const block = await map_block(coarse_map);
  let refused = 0;
  for (let seed = 1; seed <= 6; seed++) {
    const random = random_source(0x26100 + seed);
    const lat = { prompt: "\nLatitude  : ", read: (line) => L.read_angle(line, "latitude") };
    const lon = { prompt: "Longitude : ", read: (line) => L.read_angle(line, "longitude") };
    const geo = loop_answers(100, lat, lon, (entry) => decimal_line(random, entry === lat ? 90 : 180),
      (la, lo) => {
        const { x, y } = L.pixel_of(block, la, lo);
        return `X = ${x}\nY = ${y}\n`;
      });
    const px = { prompt: "\nX: ", read: (line) => L.read_pixel(line) };
    const py = { prompt: "Y: ", read: (line) => L.read_pixel(line) };
    const pixels = loop_answers(150, px, py,
      () => random.pick(3) === 0 ? typed_line(random) : pixel_line(random, -50000, 300000),
      (x, y) => {
        const { latitude, longitude } = L.position_of(block, x, y);
        return `Position is ${L.format_position(latitude, longitude, "standard")}\n`;
      });
    const { stdout } = await rectcal_with(coarse_map, geo.stdin, pixels.stdin, ["E", "E"]);
    assert_same_text(loops_of(stdout),
      geo.expected + "\nLatitude  : " + pixel_heading + pixels.expected + "\nX: ", `seed ${seed}`);
    refused += pixels.refused;
  }
  t.diagnostic(`${refused} typed pixel lines refused`);
});

// Points of a map of 1000 pixels a degree, read off with up to a few
// pixels of error, in lsqcal's point list (QGIS pixels: X + 0.5, -(Y + 0.5)).
function point_list(random, count) {
  let text = "mapX,mapY,sourceX,sourceY,enable\n";
  for (let i = 0; i < count; i++) {
    const lat = random.uniform(47, 49);
    const lon = random.uniform(8, 11);
    const x = 1000 * (lon - 8) + random.uniform(-3, 3);
    const y = 1000 * (49 - lat) + 0.00002 * (lon - 9.5) ** 2 * 1e6 + random.uniform(-3, 3);
    text += `${lon.toFixed(6)},${lat.toFixed(6)},${(x + 0.5).toFixed(2)},${(-(y + 0.5)).toFixed(2)},1\n`;
  }
  return text;
}

test("lsqcal: the block and the JSON report as the lsqcal program gives them", async () => {
  const L = await library();
  const { run } = await suite();
  const random = random_source(0x26200);
  const cases = [
    [point_list(random, 3), ["--model", "affine"]],
    [point_list(random, 12), ["--model", "affine", "--exclude", "2,5"]],
    [point_list(random, 16), ["--model", "biquad"]],
    [point_list(random, 25), ["--model", "biquad", "--terms", "all", "sheet.points"]],
    [point_list(random, 5), ["--model", "biquad"]],  // too few points
    ["mapX,mapY,sourceX,sourceY\n9,48,abc,-1100.5\n", []],  // a bad line
    [point_list(random, 5), ["--model", "cone"]],  // a usage error
  ];
  for (const [points, args] of cases) {
    const fitted = L.lsqcal(points, args);
    const named = args.at(-1)?.endsWith(".points");
    const program = await run("lsqcal", {
      stdin: named ? undefined : points,
      files: named ? { [args.at(-1)]: points } : {},
      args: [...args, "--report", "json", "-o", "block.txt"],
    });
    const what = `lsqcal ${args.join(" ")}`;
    assert.equal(fitted.status, program.status, what);
    assert.equal(fitted.error, latin1(program.stderr), what);
    if (program.status === 0) {
      // The report names the block's file; the library was given none.
      const report = JSON.parse(latin1(program.stdout));
      const own = JSON.parse(fitted.report);
      assert.deepEqual({ ...own, output: report.output }, report, what);
      assert.equal(fitted.block, latin1(program.files["block.txt"]).replaceAll("\r\n", "\n"), what);
    } else {
      assert.equal(fitted.block + fitted.report, "", what);
    }
  }
});

test("figures: one function call against one program run (printed, not asserted)", async (t) => {
  const L = await library();
  const { run } = await suite();
  const block = await map_block(coarse_map);
  const per_call = (count, fn) => {
    const start = performance.now();
    for (let i = 0; i < count; i++) fn(i);
    return (performance.now() - start) / count;
  };
  const calls = 20000;
  const readout = per_call(calls, (i) => {
    const { latitude, longitude } = L.position_of(block, i % 16000, (i * 7) % 16000);
    L.format_position(latitude, longitude);
  });
  const typed = per_call(calls, (i) => L.read_angle(`47 ${i % 60} 12,5`, "latitude"));
  const runs = 10;
  const session = coarse_map + "E\n3150\n3184\nE\nmap.txt\n";
  await run("rectcal", { stdin: session });  // compiled once before timing
  const start = performance.now();
  for (let i = 0; i < runs; i++) await run("rectcal", { stdin: session });
  const program_run = (performance.now() - start) / runs;
  t.diagnostic(`cursor read-out (position_of + format_position): ${(readout * 1000).toFixed(2)} µs a call`);
  t.diagnostic(`typed value (read_angle): ${(typed * 1000).toFixed(2)} µs a call`);
  t.diagnostic(`one rectcal run through suite.mjs (a pixel in its loop): ${program_run.toFixed(2)} ms`);
});
