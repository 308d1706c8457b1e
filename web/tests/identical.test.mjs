// The programs of the suite, native and WebAssembly, on the same input:
// standard output, standard error, the files written and the exit status
// must be the same bytes. Inputs: every example answer file, every README
// session, the seeded hostile sessions of the stress tests (2,000 per
// program; VELORIN_HOSTILE_SESSIONS sets another count), and blockview on
// the coefficient files these runs wrote and on a table of arguments.
//
// Every difference is described (which output, from which byte, both
// texts; for a session, the answer line after which the builds part and
// the prompt it answered) in the test's failure and in differences.txt
// beside the web build's bin/.
//
//   node --test web/tests/     (after the web build and the test build)
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  differences, first_differing_line, hostile_sessions, in_turn, run_native, run_web, shown,
  source_root, web_bin,
} from "./support.mjs";

const sessions_per_program = Number(process.env.VELORIN_HOSTILE_SESSIONS ?? 2000);
const runs_at_once = 4;
const report_path = path.join(web_bin, "..", "differences.txt");
fs.rmSync(report_path, { force: true });

// Coefficient files the calibrators wrote in these runs, for blockview:
// program -> (content -> bytes), up to blocks_per_program different ones.
const written_blocks = new Map();
const blocks_per_program = 40;

// Runs both builds on one request; returns the differences, described.
async function compare(label, program, request, timeout_ms = 20000) {
  const [native, wasm] = await Promise.all([
    run_native(program, request, timeout_ms), run_web(program, request, timeout_ms),
  ]);
  if (!written_blocks.has(program)) written_blocks.set(program, new Map());
  const blocks = written_blocks.get(program);
  for (const bytes of Object.values(native.files)) {
    if (blocks.size < blocks_per_program) blocks.set(Buffer.from(bytes).toString("latin1"), bytes);
  }
  const found = differences(native, wasm);
  if (found.length === 0) return [];
  let where = "";
  if (request.stdin && request.stdin.length > 0) {
    const at = await first_differing_line(program, request.stdin, request);
    where = `\n  the builds part after answer line ${at.number}: "${shown(at.line)}"` +
      ` (answering "${at.prompt}")`;
  }
  return [`${label}${where}\n  ${found.join("\n  ")}`];
}

function settle(t, reports) {
  if (reports.length === 0) return;
  fs.appendFileSync(report_path, reports.join("\n\n") + "\n\n");
  for (const report of reports.slice(0, 20)) t.diagnostic(report);
  assert.fail(`${reports.length} runs differ between the native and the WebAssembly build ` +
    `(all in ${report_path})`);
}

const example_programs = {
  "conecal-answers.txt": "conecal",
  "quadcal-answers.txt": "quadcal",
  "rectcal-answers.txt": "rectcal",
  "rectfree-answers.txt": "rectfree",
  "ed50-positions.txt": "ed50conv",
};

test("every example answer file", async (t) => {
  const folder = path.join(source_root, "examples");
  const examples = fs.readdirSync(folder)
    .filter((name) => name.endsWith(".txt") && name !== "CMakeLists.txt").sort();
  assert.deepEqual(examples, Object.keys(example_programs).sort(),
    "every example answer file has its program in example_programs");
  const reports = [];
  for (const name of examples) {
    const stdin = new Uint8Array(fs.readFileSync(path.join(folder, name)));
    reports.push(...await compare(`example ${name}`, example_programs[name], { stdin }));
  }
  settle(t, reports);
});

test("every README session", async (t) => {
  const folder = path.join(source_root, "docs/sessions");
  // A session file is named after its program; the others (positions.txt)
  // are input for the README's shell lines.
  const programs = ["conecal", "quadcal", "rectcal", "rectfree", "ed50conv"];
  const sessions = fs.readdirSync(folder)
    .filter((name) => programs.includes(path.basename(name, ".txt"))).sort();
  assert.ok(sessions.length >= 5);
  const reports = [];
  for (const name of sessions) {
    const stdin = new Uint8Array(fs.readFileSync(path.join(folder, name)));
    reports.push(...await compare(`README session ${name}`, path.basename(name, ".txt"), { stdin }));
  }
  settle(t, reports);
});

for (const program of ["ed50conv", "rectcal", "rectfree", "conecal", "quadcal"]) {
  test(`${sessions_per_program} hostile sessions of ${program}`, async (t) => {
    const sessions = hostile_sessions(program, sessions_per_program);
    const reports = (await in_turn(sessions, runs_at_once, (stdin, i) =>
      compare(`${program} hostile session ${i}`, program, { stdin }))).flat();
    settle(t, reports);
  });
}

// A PNG file's first 24 bytes: signature, IHDR length and type, 1200 x 900.
const png_header = new Uint8Array([
  0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52,
  0, 0, 0x04, 0xb0, 0, 0, 0x03, 0x84,
]);

// blockview draws a map in well under a second; a run still going after
// this long is taken as one that never ends.
const blockview_timeout_ms = 5000;

test("blockview on the written coefficient files and on odd arguments", async (t) => {
  const blocks = [...written_blocks.values()].flatMap((by_content) => [...by_content.values()]);
  assert.ok(blocks.length > 0, "the calibrator runs wrote coefficient files");
  const requests = [];
  for (const bytes of blocks) {
    requests.push({ args: ["--size", "1200x1200", "map.txt"], files: { "map.txt": bytes } });
  }
  const block = blocks[0];
  const odd_arguments = [
    [], ["--help"], ["--version"], ["map.txt"], ["--size", "1200x900"], ["--size", "x", "map.txt"],
    ["--image", "map.png", "map.txt"], ["--image", "missing.png", "map.txt"],
    ["--size", "1200x1200", "missing.txt"], ["--size", "1200x1200", "-o", "grid.svg", "map.txt"],
    ["--size=4000000000x2", "map.txt"], ["--size", "2147483648x1", "map.txt"],
    ["--size", "1073741824x1073741824", "map.txt"], ["--bogus"], ["map.txt", "other.txt"],
  ];
  for (const step of ["0.25", "1e-1", ".5", "5.", "90", "90.0000000000001", "1e", "1e+", "0x10",
    "inf", "nan", "+1", "-1", "0", "1e999", "1e-999", "4.9e-324", "0.0001", "1e-5", " 1", "1 ", ""]) {
    odd_arguments.push(["--size", "1200x1200", "--step", step, "map.txt"]);
    odd_arguments.push(["--size", "1200x1200", `--step=${step}`, "map.txt"]);
  }
  for (const args of odd_arguments) {
    requests.push({ args, files: { "map.txt": block, "map.png": png_header } });
  }
  const malformed = ["", "C_X : [1, 2, 3],\n", "garbage\r\n", Buffer.from(block).toString("latin1").replace("E+", "E+9")];
  for (const text of malformed) {
    requests.push({ args: ["--size", "1200x1200", "map.txt"], files: { "map.txt": Buffer.from(text, "latin1") } });
  }
  const reports = (await in_turn(requests, runs_at_once, (request, i) =>
    compare(`blockview run ${i}: ${request.args.map((a) => JSON.stringify(a)).join(" ")}`,
      "blockview", request, blockview_timeout_ms))).flat();
  settle(t, reports);
});

// lsqcal on a point list of a conic sheet (the one its own tests use), in
// every report form, with a blunder excluded, and on refused lists.
test("lsqcal on a point list, in every report form and on refused lists", async (t) => {
  const points = fs.readFileSync(path.join(source_root, "lsqcal", "tests", "data",
    "lcc-sheet-points.txt"));
  const few = Buffer.from("47 8 100 7977\n47 9 1897 8013\n");
  const bad = Buffer.from("47 8 100\n47:61:00 9 1897 8013\nx y z w\n");
  const requests = [
    { args: ["-o", "block.txt", "points.txt"] },
    { args: ["--report", "csv", "points.txt"] },
    { args: ["--report", "json", "--terms", "all", "points.txt"] },
    { args: ["--model", "affine", "-o", "block.txt", "points.txt"] },
    { args: ["--exclude", "3,5", "points.txt"] },
    { args: ["few.txt"] }, { args: ["bad.txt"] }, { args: ["--bogus"] }, { args: ["--help"] },
    { args: ["--version"] }, { args: [], stdin: points },
  ].map((request) => ({ ...request,
    files: { "points.txt": points, "few.txt": few, "bad.txt": bad } }));
  const reports = (await in_turn(requests, runs_at_once, (request, i) =>
    compare(`lsqcal run ${i}: ${request.args.join(" ")}`, "lsqcal", request))).flat();
  settle(t, reports);
});

// blockexport on the coefficient files the calibrators wrote, in each
// output form the map size alone allows, on dense grids, and on odd
// arguments.
test("blockexport on the written coefficient files", async (t) => {
  const blocks = ["rectcal", "rectfree", "conecal", "quadcal", "lsqcal"]
    .flatMap((program) => [...(written_blocks.get(program) ?? new Map()).values()]);
  assert.ok(blocks.length > 0, "the calibrator runs wrote coefficient files");
  const requests = [];
  for (const bytes of blocks.slice(0, 40)) {
    for (const args of [["--size", "1200x900", "--gcps", "map.txt"],
      ["--size", "1200x900", "--points", "-o", "map.points", "map.txt"],
      ["--size", "1200x900", "--world", "-o", "map.pgw", "map.txt"],
      ["--size", "1200x900", "--gcps", "--grid", "7", "map.txt"]]) {
      requests.push({ args, files: { "map.txt": bytes } });
    }
  }
  // Dense grids on maps of several sizes: every control point's pixel is
  // a sine, which both builds must round alike.
  for (const bytes of blocks.slice(0, 3)) {
    for (const size of ["4000x3000", "9000x9736", "3x3", "1x1", "12345x678"]) {
      for (const grid of ["33", "50", "77", "99", "100"]) {
        requests.push({ args: ["--size", size, "--points", "--grid", grid, "-o", "map.points", "map.txt"],
          files: { "map.txt": bytes } });
      }
      requests.push({ args: ["--size", size, "--gcps", "--grid", "64", "map.txt"], files: { "map.txt": bytes } });
    }
  }
  for (const args of [[], ["--help"], ["--version"], ["map.txt"], ["--bogus"],
    ["--size", "1200x900", "--vrt", "map.txt"], ["--size", "1200x900", "-o", "map.txt", "map.txt"],
    ["--size", "1200x900", "--grid", "1", "--gcps", "map.txt"]]) {
    requests.push({ args, files: { "map.txt": blocks[0] } });
  }
  const reports = (await in_turn(requests, runs_at_once, (request, i) =>
    compare(`blockexport run ${i}: ${request.args.join(" ")}`, "blockexport", request))).flat();
  settle(t, reports);
});

test("ed50conv --records on data files, standard input and odd arguments", async (t) => {
  // Records in every notation the record mode reads, and in the ones it
  // refuses, from a fixed seed; with CR LF line ends, an overlong line and
  // a last line without its end.
  let seed = 1950;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const angle = (limit, letters) => {
    const value = (next() * 2 - 1) * limit;
    const a = Math.abs(value);
    const d = Math.floor(a);
    const m = Math.floor((a - d) * 60);
    const s = ((a - d) * 60 - m) * 60;
    switch (Math.floor(next() * 8)) {
      case 0: return `${d}:${m}:${s.toFixed(2)}${value < 0 ? letters[1] : letters[0]}`;
      case 1: return `${value < 0 ? "-" : ""}${d}°${m}'${s.toFixed(1)}"`;
      case 2: return value.toFixed(Math.floor(next() * 12));
      case 3: return ["", "x", "48.1x", "4.8e1", "91", "48:60", "1 2", "-0", "N", "E12"][Math.floor(next() * 10)];
      default: return value.toFixed(6);
    }
  };
  const lines = ["id,lat,lon,note"];
  for (let i = 0; i < 3000; ++i) {
    lines.push(`P${i},${angle(90, "NS")},${angle(180, "EW")},"n, ${i}"`);
  }
  lines.splice(1500, 0, "X".repeat(70000));
  const records = lines.join("\r\n");
  const semicolons = records.replaceAll(",", ";");
  const readme = (name) => fs.readFileSync(path.join(source_root, "docs/sessions", name));
  const requests = [
    { args: ["--records", "records.csv"], files: { "records.csv": records } },
    { args: ["--records", "--decimals=12", "-"], stdin: semicolons },
    { args: ["--records", "--decimals=7", "--fields=3,2", "points.csv", "gone.csv", "survey.csv"],
      files: { "points.csv": readme("points.csv"), "survey.csv": readme("survey.csv") } },
    { args: ["--records", "--header", "--fields=2,3", "survey.csv"], files: { "survey.csv": readme("survey.csv") } },
    { args: ["--records"], stdin: "52,10\n48:08,11:35\n90,180\n" },
    { args: ["--records", "--fields=0,1"] }, { args: ["--records", "--decimals=13"] },
    { args: ["--records", "--bogus"] }, { args: ["--help"] },
  ];
  const reports = (await in_turn(requests, runs_at_once, (request, i) =>
    compare(`ed50conv run ${i}: ${request.args.join(" ")}`, "ed50conv", request))).flat();
  settle(t, reports);
});
