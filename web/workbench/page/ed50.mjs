// The ED50 panel: pasted ED50 records go through ed50conv's record mode
// (ed50conv --records) in one run, and come back line for line with the
// WGS84 latitude and longitude in place of the ED50 ones: a table, and the
// CSV in the user's own separators with the user's ids and columns. Which
// fields hold the position, how angles are written, and why a record failed
// are the program's to say; the page only lays out what it answered.

import { el } from "./text.mjs";
import { download } from "./export.mjs";

const utf8 = new TextDecoder();

// The table shows at most this many lines, and every failed one besides;
// the CSV always holds them all.
export const table_line_limit = 1000;

// The failures ed50conv named on standard error, by line:
//   "ed50conv: standard input:5: latitude '48.1x' is not an angle\n"
//   -> Map { 5 => "latitude '48.1x' is not an angle" }
export function record_failures(errors) {
  const failures = new Map();
  for (const match of errors.matchAll(/^ed50conv: standard input:(\d+): (.*)$/gm)) {
    failures.set(Number(match[1]), match[2]);
  }
  return failures;
}

// The lines of a text without their line ends (CR LF or LF); a last line
// end ends the last line and starts none.
function lines_of(text) {
  const lines = text.split("\n").map((line) => line.replace(/\r$/, ""));
  if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

// Converts the pasted text. Resolves to { csv, rows, converted, failed,
// problem }: csv the program's output, rows one per pasted line
// { line (from 1), input, output, error }, problem a message when the
// program could not run at all.
export async function convert_records(engine, text) {
  const run = await engine.run("ed50conv", { args: ["--records"], stdin: text });
  const csv = utf8.decode(run.stdout);
  const errors = utf8.decode(run.stderr);
  if (run.status !== 0 && run.status !== 1) {
    return { csv: "", rows: [], converted: 0, failed: 0, problem: run.trap ?? errors.trim() };
  }
  const failures = record_failures(errors);
  const inputs = lines_of(text);
  const outputs = lines_of(csv);
  const rows = outputs.map((output, i) => ({
    line: i + 1, input: inputs[i] ?? "", output, error: failures.get(i + 1) ?? null,
  }));
  const converted = rows.filter((row) => !row.error && row.output !== row.input).length;
  return { csv, rows, converted, failed: failures.size, problem: null };
}

// The rows the table shows: the first table_line_limit, and every failed
// one after them.
export function shown_rows(rows) {
  return rows.filter((row, i) => i < table_line_limit || row.error);
}

// The panel: its button converts and fills the table.
export function attach_ed50(app) {
  const d = app.dom;
  let last = null;
  d.ed50_convert.addEventListener("click", async () => {
    if (!app.engine) {
      d.ed50_status.textContent = "The engine is still starting.";
      return;
    }
    d.ed50_status.textContent = "Converting…";
    const result = await convert_records(app.engine, d.ed50_input.value);
    last = result;
    if (result.problem !== null) {
      d.ed50_status.textContent = `ed50conv could not run: ${result.problem}`;
      d.ed50_save.disabled = true;
      return;
    }
    const body = el("tbody");
    const rows = shown_rows(result.rows);
    body.append(...rows.map((row) => el("tr", { class: row.error ? "refused" : null },
      el("td", {}, String(row.line)), el("td", {}, row.input), el("td", {}, row.output),
      el("td", {}, row.error ? el("span", { class: "refused" }, row.error) : ""))));
    d.ed50_table.replaceChildren(el("thead", {}, el("tr", {},
      ...["line", "ED50 record", "WGS84 record", "failed because"].map((h) => el("th", { scope: "col" }, h)))), body);
    d.ed50_csv.value = result.csv;
    const left_out = result.rows.length - rows.length;
    d.ed50_status.textContent = `${result.converted} converted` + (result.failed ? `, ${result.failed} failed` : "") + "."
      + (left_out > 0 ? ` The table shows the first ${table_line_limit} lines and every failed one; the CSV holds all ${result.rows.length}.` : "");
    d.ed50_save.disabled = result.rows.length === 0;
  });
  d.ed50_save.addEventListener("click", () => {
    if (last) download("wgs84-positions.csv", last.csv, "text/csv");
  });
}
