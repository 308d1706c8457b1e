// What the tests of the WebAssembly engine share: where the two builds are,
// running a native program the way suite.mjs runs its module, comparing two
// results byte for byte and describing every difference.
//
// Paths, each overridable from the environment:
//   VELORIN_WEB_BIN           the web build's bin/ (modules and suite.mjs)
//   VELORIN_NATIVE_BIN        the native programs (build/test/bin, else
//                             build/release/bin)
//   VELORIN_SESSION_PRINTER   print_hostile_sessions, built with the tests
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { Worker } from "node:worker_threads";

export const source_root = path.resolve(fileURLToPath(new URL("../..", import.meta.url)));

function first_existing(...candidates) {
  return candidates.find((c) => fs.existsSync(c)) ?? candidates[0];
}

export const web_bin = process.env.VELORIN_WEB_BIN ?? path.join(source_root, "build/web/bin");
export const native_bin = process.env.VELORIN_NATIVE_BIN ??
  first_existing(path.join(source_root, "build/test/bin"), path.join(source_root, "build/release/bin"));
export const session_printer = process.env.VELORIN_SESSION_PRINTER ??
  path.join(source_root, "build/test/stress/print_hostile_sessions");

// The engine under test, imported once from the web build.
let suite_module;
export async function suite() {
  suite_module ??= await import(pathToFileURL(path.join(web_bin, "suite.mjs")).href);
  return suite_module;
}

// A file name's bytes as suite.mjs names the file: UTF-8 when the bytes are
// UTF-8, otherwise one character per byte.
const strict_utf8 = new TextDecoder("utf-8", { fatal: true });
export function name_of(bytes) {
  try {
    return strict_utf8.decode(bytes);
  } catch {
    return Buffer.from(bytes).toString("latin1");
  }
}

// Where the native runs get their folders: memory (/dev/shm) when the
// machine has it; creating and removing thousands of folders on a disk can
// cost more than the runs themselves.
const scratch = (() => {
  try {
    fs.accessSync("/dev/shm", fs.constants.W_OK);
    return "/dev/shm";
  } catch {
    return os.tmpdir();
  }
})();

function written_files(folder, prefix, out) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true, encoding: "buffer" })) {
    const full = Buffer.concat([Buffer.from(folder), Buffer.from("/"), entry.name]);
    const name = prefix + name_of(entry.name);
    if (entry.isDirectory()) {
      written_files(full, `${name}/`, out);
    } else if (entry.isFile() && fs.statSync(full).mtimeMs !== 0) {
      out[name] = new Uint8Array(fs.readFileSync(full));
    }
  }
  return out;
}

// Runs a native program as suite.mjs runs its module: in a fresh empty
// working folder holding the given files (stamped time zero, so that the
// files written are those stamped later), standard input from a file, and
// resolves to { status, stdout, stderr, files } in the same form.
// status is null when the program was killed by a signal (or timed out).
export function run_native(program, { stdin = new Uint8Array(0), args = [], files = {} } = {},
                           timeout_ms = 20000) {
  const root = fs.mkdtempSync(path.join(scratch, "velorin-web-"));
  const work = path.join(root, "work");
  fs.mkdirSync(work);
  for (const [name, data] of Object.entries(files)) {
    const file = path.join(work, name);
    fs.writeFileSync(file, data);
    fs.utimesSync(file, 0, 0);
  }
  const input_path = path.join(root, "stdin");
  fs.writeFileSync(input_path, typeof stdin === "string" ? Buffer.from(stdin) : stdin);
  const input = fs.openSync(input_path, "r");
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(native_bin, program), args, { cwd: work, stdio: [input, "pipe", "pipe"] });
    fs.closeSync(input);
    const out = [];
    const err = [];
    child.stdout.on("data", (chunk) => out.push(chunk));
    child.stderr.on("data", (chunk) => err.push(chunk));
    let timed_out = false;
    const timer = setTimeout(() => {
      timed_out = true;
      child.kill("SIGKILL");
    }, timeout_ms);
    child.on("error", (error) => {
      clearTimeout(timer);
      fs.rmSync(root, { recursive: true, force: true });
      reject(error);
    });
    child.on("close", (code, signal) => {
      clearTimeout(timer);
      const result = {
        status: code,
        stdout: new Uint8Array(Buffer.concat(out)),
        stderr: new Uint8Array(Buffer.concat(err)),
        files: written_files(work, "", {}),
      };
      if (timed_out) result.trap = `timed out after ${timeout_ms} ms`;
      else if (signal) result.trap = `killed by ${signal}`;
      fs.rmSync(root, { recursive: true, force: true });
      resolve(result);
    });
  });
}

// The WebAssembly runs go to worker threads, two at a time (the engine's
// runs are synchronous): a run that does not end within timeout_ms is
// stopped, with its worker, and resolves to status null and no output, as
// a native program killed at its timeout.
const web_workers = [];
const web_queue = [];
const web_runs_at_once = 2;

function start_worker() {
  const worker = new Worker(new URL("./wasm_worker.mjs", import.meta.url), {
    workerData: { suite_url: pathToFileURL(path.join(web_bin, "suite.mjs")).href },
  });
  worker.unref();
  const slot = { worker, job: null };
  worker.on("message", ({ result, error }) => {
    const job = slot.job;
    if (!job) return;  // stopped at its timeout
    slot.job = null;
    clearTimeout(job.timer);
    worker.unref();
    if (error) job.reject(new Error(error));
    else job.resolve(result);
    next_web_run();
  });
  worker.on("error", (error) => {
    const job = slot.job;
    web_workers.splice(web_workers.indexOf(slot), 1);
    if (job) {
      clearTimeout(job.timer);
      job.reject(error);
    }
    next_web_run();
  });
  web_workers.push(slot);
  return slot;
}

function next_web_run() {
  while (web_queue.length > 0) {
    let slot = web_workers.find((s) => s.job === null);
    if (!slot && web_workers.length < web_runs_at_once) slot = start_worker();
    if (!slot) return;
    const job = web_queue.shift();
    slot.job = job;
    slot.worker.ref();
    job.timer = setTimeout(() => {
      slot.job = null;
      web_workers.splice(web_workers.indexOf(slot), 1);
      slot.worker.terminate();
      job.resolve({ status: null, stdout: new Uint8Array(0), stderr: new Uint8Array(0), files: {},
        trap: `timed out after ${job.timeout_ms} ms` });
      next_web_run();
    }, job.timeout_ms);
    slot.worker.postMessage({ program: job.program, request: job.request });
  }
}

export function run_web(program, request, timeout_ms = 20000) {
  return new Promise((resolve, reject) => {
    web_queue.push({ program, request, timeout_ms, resolve, reject });
    next_web_run();
  });
}

// Bytes shown as text: printable ASCII as it is, everything else as \xHH
// (line ends as \n, \r).
export function shown(bytes, limit = 160) {
  let text = "";
  for (const b of bytes.slice(0, limit)) {
    if (b === 0x0a) text += "\\n";
    else if (b === 0x0d) text += "\\r";
    else if (b >= 0x20 && b < 0x7f && b !== 0x5c) text += String.fromCharCode(b);
    else text += `\\x${b.toString(16).padStart(2, "0")}`;
  }
  return bytes.length > limit ? `${text}...(${bytes.length} bytes)` : text;
}

function same_bytes(a, b) {
  return a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}

// Where two byte strings part, with what each has there.
function byte_difference(what, a, b) {
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) ++at;
  const from = Math.max(0, at - 80);
  return `${what} differs from byte ${at} (native ${a.length} bytes, wasm ${b.length}):\n` +
    `    both:   ...${shown(a.slice(from, at), 80)}\n` +
    `    native: ${shown(a.slice(at, at + 80), 80)}\n` +
    `    wasm:   ${shown(b.slice(at, at + 80), 80)}`;
}

// Every way the two results differ, as lines of text; empty when identical.
export function differences(native, wasm) {
  const found = [];
  if (native.status !== wasm.status) {
    const why = (result) => (result.trap ? ` (${result.trap.split("\n")[0]})` : "");
    found.push(`exit status: native ${native.status}${why(native)}, wasm ${wasm.status}${why(wasm)}`);
  }
  if (!same_bytes(native.stdout, wasm.stdout)) found.push(byte_difference("standard output", native.stdout, wasm.stdout));
  if (!same_bytes(native.stderr, wasm.stderr)) found.push(byte_difference("standard error", native.stderr, wasm.stderr));
  const names = new Set([...Object.keys(native.files), ...Object.keys(wasm.files)]);
  for (const name of [...names].sort()) {
    const a = native.files[name];
    const b = wasm.files[name];
    const label = `file "${shown(Buffer.from(name), 60)}"`;
    if (!a) found.push(`${label}: written by wasm only`);
    else if (!b) found.push(`${label}: written by native only`);
    else if (!same_bytes(a, b)) found.push(byte_difference(label, a, b));
  }
  return found;
}

// For a session (standard input) on which the builds differ: the first
// answer line after which they differ, found by halving the session. Returns
// { line, number, prompt }: the line's bytes, its number (from 1), and the
// prompt it answered (the end of the native output before it).
export async function first_differing_line(program, stdin, request = {}) {
  const lines = [];
  for (let start = 0; start < stdin.length;) {
    let end = stdin.indexOf(0x0a, start);
    end = end < 0 ? stdin.length : end + 1;
    lines.push(stdin.slice(start, end));
    start = end;
  }
  const prefix = (count) => new Uint8Array(Buffer.concat(lines.slice(0, count).map((l) => Buffer.from(l))));
  const differ = async (count) => {
    const input = prefix(count);
    const [a, b] = await Promise.all([
      run_native(program, { ...request, stdin: input }),
      run_web(program, { ...request, stdin: input }),
    ]);
    return differences(a, b).length > 0;
  };
  let low = 0; // the builds agree on the first `low` lines
  let high = lines.length; // and differ on the first `high`
  if (await differ(0)) return { line: new Uint8Array(0), number: 0, prompt: "" };
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (await differ(middle)) high = middle;
    else low = middle;
  }
  const before = await run_native(program, { ...request, stdin: prefix(high - 1) });
  const tail = before.stdout.slice(Math.max(0, before.stdout.length - 60));
  return { line: lines[high - 1], number: high, prompt: shown(tail, 60) };
}

// The seeded hostile sessions of a program, as print_hostile_sessions
// prints them: an array of Uint8Array.
export function hostile_sessions(program, count) {
  const printed = spawnSync(session_printer, [program, String(count)], { maxBuffer: 1 << 30 });
  if (printed.error) throw printed.error;
  if (printed.status !== 0) throw new Error(`${session_printer}: ${printed.stderr}`);
  const bytes = printed.stdout;
  const sessions = [];
  for (let at = 0; at < bytes.length;) {
    const end = bytes.indexOf(0x0a, at);
    const length = Number(bytes.subarray(at, end).toString("ascii"));
    sessions.push(new Uint8Array(bytes.subarray(end + 1, end + 1 + length)));
    at = end + 1 + length;
  }
  if (sessions.length !== count) throw new Error(`${session_printer}: ${sessions.length} sessions, expected ${count}`);
  return sessions;
}

// Runs fn over the items, at most `limit` at a time; resolves to the results
// in order.
export async function in_turn(items, limit, fn) {
  const results = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await fn(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}
