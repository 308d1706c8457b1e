// The engine's own promises, through suite.mjs as a page uses it: the
// modules beside suite.mjs and their sizes, bytes in and out, files in and
// out, exit statuses, a fresh process for every run, file names as bytes,
// and the same call in a browser (chromium, when installed).
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import zlib from "node:zlib";

import { differences, run_native, source_root, suite, web_bin } from "./support.mjs";

const largest_module_gzip = 300 * 1000;  // bytes, .mjs and .wasm together
const text = (bytes) => Buffer.from(bytes).toString("latin1");
const readme_session = (program) =>
  new Uint8Array(fs.readFileSync(path.join(source_root, "docs/sessions", `${program}.txt`)));

test("every program is a module beside suite.mjs, at most 300 KB gzip-compressed", async (t) => {
  const { programs } = await suite();
  // Every program of the list but those marked as native only.
  const listed = fs.readFileSync(path.join(source_root, "programs.list"), "latin1")
    .split("\n").filter((line) => /^[a-z0-9]+$/.test(line));
  assert.ok(listed.length >= 8);
  for (const program of listed) {
    assert.ok(programs.includes(program), `${program} is in the engine`);
  }
  for (const program of programs) {
    const sizes = [".mjs", ".wasm"].map((ending) =>
      zlib.gzipSync(fs.readFileSync(path.join(web_bin, program + ending)), { level: 9 }).length);
    const total = sizes[0] + sizes[1];
    t.diagnostic(`${program}: ${total} bytes gzip-compressed (.mjs ${sizes[0]}, .wasm ${sizes[1]})`);
    assert.ok(total <= largest_module_gzip, `${program}: ${total} bytes`);
  }
});

test("a calibrator's session: text in, the block on standard output and in its file, status 0", async () => {
  const { run } = await suite();
  const result = await run("rectcal", { stdin: text(readme_session("rectcal")) });
  assert.equal(result.status, 0);
  assert.equal(result.stderr.length, 0);
  const shown = text(result.stdout);
  assert.match(shown, /\nResult:\n=======\n\n {22}C_X {9}: \[/);
  assert.ok(!shown.includes("Press Enter"), "standard output is not a terminal: no pause");
  assert.deepEqual(Object.keys(result.files), ["map.txt"]);
  // The file is the block shown, each line end as CR LF.
  const block = shown.slice(shown.indexOf("Result:\n=======\n\n") + 17, shown.lastIndexOf("\nEnter name"));
  assert.equal(text(result.files["map.txt"]), block.replaceAll("\n", "\r\n"));
});

test("exit statuses: 0 done, 1 for input that ended early, 2 for a usage error", async () => {
  const { run } = await suite();
  assert.equal((await run("ed50conv", { stdin: new Uint8Array([0x45, 0x0a]) })).status, 0);
  const cut = await run("rectcal", { stdin: "48\n49\n" });
  assert.equal(cut.status, 1);
  assert.deepEqual(cut.files, {});
  const usage = await run("blockview", { args: [] });
  assert.equal(usage.status, 2);
  assert.match(text(usage.stderr), /^blockview: /);
  await assert.rejects(run("nonesuch"), /no program named nonesuch/);
});

test("given files are read, the files written come back, the others do not", async () => {
  const { run } = await suite();
  const block = (await run("rectcal", { stdin: readme_session("rectcal") })).files["map.txt"];
  const result = await run("blockview", {
    args: ["--size", "1100x1100", "-o", "grid.svg", "map.txt"],
    files: { "map.txt": block, "unused.txt": "left alone" },
  });
  assert.equal(result.status, 0, text(result.stderr));
  assert.deepEqual(Object.keys(result.files), ["grid.svg"]);
  assert.match(text(result.files["grid.svg"]), /^<\?xml version="1.0"/);
});

test("every run starts as a new process", async () => {
  const { run } = await suite();
  const session = readme_session("conecal");
  const first = await run("conecal", { stdin: session });
  // A run that leaves the process-wide state elsewhere: the input ends in
  // the middle of the calibration points.
  const cut = await run("conecal", { stdin: session.slice(0, session.length >> 1) });
  assert.equal(cut.status, 1);
  const again = await run("conecal", { stdin: session });
  assert.deepEqual(again, first);
});

test("file names are the program's bytes; names too long for Linux are refused as there", async () => {
  const { run } = await suite();
  const session = text(readme_session("rectcal")).replace(/map\.txt\n$/, "");
  const named = async (name) => (await run("rectcal", { stdin: Buffer.from(session + name + "\n", "latin1") }));

  const utf8 = await named(Buffer.from("karte-zürich.txt").toString("latin1"));
  assert.deepEqual(Object.keys(utf8.files), ["karte-zürich.txt"]);
  // Not UTF-8: one character per byte.
  const raw = await named("\xff\xfe.txt");
  assert.deepEqual(Object.keys(raw.files), ["\xff\xfe.txt"]);

  // 255 bytes is the longest name Linux takes (NAME_MAX); 256 is refused,
  // and the next name is asked for.
  const longest = "n".repeat(255);
  assert.deepEqual(Object.keys((await named(longest)).files), [longest]);
  const refused = await named(`${"n".repeat(256)}\nshort.txt`);
  assert.match(text(refused.stdout), /Error creating output file!\n\nEnter name of output file: $/);
  assert.deepEqual(Object.keys(refused.files), ["short.txt"]);
});

// ed50conv's answer to many positions: about 100 bytes of output for each
// line of input.
const many_positions = (count) => "48 30 0\n9 0 0\n".repeat(count) + "E\n";

test("standard output streams to on_stdout in chunks; collected, it ends the run at max_output", async () => {
  const { run, default_max_output } = await suite();
  assert.equal(default_max_output, 64 * 1024 * 1024);
  const stdin = many_positions(5000);
  const collected = await run("ed50conv", { stdin });
  assert.equal(collected.status, 0);
  assert.ok(collected.stdout.length > 200000, `${collected.stdout.length} bytes`);

  // Streamed: the same bytes, in chunks of at most 64 KiB, none collected.
  const chunks = [];
  const streamed = await run("ed50conv", { stdin, on_stdout: (chunk) => chunks.push(chunk) });
  assert.equal(streamed.status, 0);
  assert.equal(streamed.stdout.length, 0);
  assert.ok(chunks.length >= 3 && chunks.every((c) => c instanceof Uint8Array && c.length <= 65536));
  assert.deepEqual(Buffer.concat(chunks), Buffer.from(collected.stdout));

  // A bound below the output: the run ends there, as at a file-size limit,
  // with what came before it; a bound the output stays within changes nothing.
  const bounded = await run("ed50conv", { stdin, max_output: 100000 });
  assert.equal(bounded.status, null);
  assert.deepEqual(bounded.limit, { stream: "standard output", bytes: 100000 });
  assert.match(bounded.trap, /^standard output passed 100000 bytes \(max_output\)/);
  assert.deepEqual(bounded.stdout, collected.stdout.slice(0, 100000));
  const roomy = await run("ed50conv", { stdin, max_output: collected.stdout.length });
  assert.deepEqual(roomy, collected);

  // Standard error has the same bound.
  const loud = await run("blockview", { args: ["x".repeat(5000)], max_output: 100 });
  assert.equal(loud.status, null);
  assert.deepEqual(loud.limit, { stream: "standard error", bytes: 100 });
  assert.equal(loud.stderr.length, 100);
});

test("100,000 arguments reach the program as natively; a list Linux refuses is refused", async () => {
  const { run } = await suite();
  const request = { args: Array.from({ length: 100000 }, (_, i) => String(i)) };
  const wasm = await run("blockview", request);
  assert.equal(wasm.status, 2, wasm.trap);
  assert.deepEqual(differences(await run_native("blockview", request), wasm), []);

  // Linux starts no program with an argument of 128 KiB or more, nor with
  // more than 2 MiB of arguments: neither does the engine.
  await assert.rejects(run("blockview", { args: ["x".repeat(128 * 1024)] }), { code: "E2BIG" });
  await assert.rejects(run("blockview", { args: Array(3000).fill("x".repeat(1000)) }), { code: "E2BIG" });
  const longest = { args: ["--" + "x".repeat(128 * 1024 - 3)] };
  assert.deepEqual(differences(await run_native("blockview", longest), await run("blockview", longest)), []);
});

test("-o /dev/full fails as natively: no space left, status 1", async () => {
  const { run } = await suite();
  const block = (await run("rectcal", { stdin: readme_session("rectcal") })).files["map.txt"];
  const points = "47 8 100 100\n47 9 900 100\n48 8 100 900\n48 9 900 900\n";
  const files = { "map.txt": block, "points.txt": points };
  const requests = [
    ["blockview", ["--size", "1100x1100", "-o", "/dev/full", "map.txt"]],
    ["blockexport", ["--points", "--grid", "2", "--size", "1100x1100", "-o", "/dev/full", "map.txt"]],
    ["lsqcal", ["-o", "/dev/full", "points.txt"]],
  ];
  for (const [program, args] of requests) {
    const wasm = await run(program, { args, files });
    const native = await run_native(program, { args, files });
    assert.deepEqual(differences(native, wasm), [], `${program} ${args.join(" ")}`);
    if (args.includes("/dev/full")) {
      assert.equal(wasm.status, 1);
      assert.match(text(wasm.stderr), /\/dev\/full: cannot write: No space left on device/);
    }
  }
});

// Serves the web build's folder and one test page over HTTP; the page runs
// ed50conv through suite.mjs and posts what it got back.
test("the same call works in a browser, the .wasm fetched beside suite.mjs", async (t) => {
  if (spawnSync("chromium", ["--version"]).error) {
    const why = "chromium not found: install the Debian package chromium to run this test";
    // A developer's machine may lack chromium; under CI the check must run.
    assert.ok(process.env.CI !== "true", why);
    t.skip(why);
    return;
  }
  const page = `<!doctype html><meta charset="utf-8"><script type="module">
    import { run } from "./suite.mjs";
    let report;
    try {
      const result = await run("ed50conv", { stdin: "48\\n8\\nE\\n" });
      report = { status: result.status, stdout: Array.from(result.stdout) };
    } catch (error) {
      report = { error: String(error) };
    }
    await fetch("/result", { method: "POST", body: JSON.stringify(report) });
  </script>`;
  const types = { ".mjs": "text/javascript", ".wasm": "application/wasm" };
  let received;
  const got_result = new Promise((resolve) => { received = resolve; });
  const server = http.createServer((request, response) => {
    if (request.method === "POST" && request.url === "/result") {
      const body = [];
      request.on("data", (chunk) => body.push(chunk));
      request.on("end", () => {
        response.end();
        received(JSON.parse(Buffer.concat(body).toString()));
      });
      return;
    }
    if (request.url === "/test.html") {
      response.setHeader("Content-Type", "text/html");
      response.end(page);
      return;
    }
    const file = path.join(web_bin, path.basename(request.url));
    if (!fs.existsSync(file)) {
      response.statusCode = 404;
      response.end();
      return;
    }
    response.setHeader("Content-Type", types[path.extname(file)] ?? "application/octet-stream");
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "velorin-chromium-"));
  // In a process group of its own, so that its helper processes, which
  // may still be writing into the profile, end with it.
  const browser = spawn("chromium", ["--headless", "--no-sandbox", "--disable-gpu",
    `--user-data-dir=${profile}`, `http://127.0.0.1:${server.address().port}/test.html`],
  { stdio: "ignore", detached: true });
  const timeout = new Promise((resolve) => setTimeout(() => resolve({ error: "no answer in 60 s" }), 60000).unref());
  try {
    const report = await Promise.race([got_result, timeout]);
    assert.equal(report.error, undefined);
    assert.equal(report.status, 0);
    assert.match(text(report.stdout), /WGS84-Position is 4\d\.\d{6} \(/);
  } finally {
    const ended = browser.exitCode === null && browser.signalCode === null ? once(browser, "exit") : null;
    try {
      process.kill(-browser.pid, "SIGKILL");
    } catch {
      // The group has ended already.
    }
    await ended;
    server.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 200 });
  }
});
