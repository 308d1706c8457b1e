// The ED50 panel: pasted ED50 positions go through ed50conv, and its WGS84
// positions come back as a table and as CSV. One position per line, the
// latitude and the longitude separated by a semicolon or a tab, each in the
// suite's angle notation: "48 8 0; 11 35".

import { why_angle_refused } from "./engine.mjs";
import { answer_line, el, shown, split_position } from "./text.mjs";
import { download } from "./export.mjs";

const latitude_prompt = "\nED50-Latitude  : ";
const longitude_prompt = "ED50-Longitude : ";
const answer_start = "WGS84-Position is ";

// The pasted lines as positions: [{ line (number, from 1), lat, lon }] or
// { line, error } for a line without a separator.
export function pasted_positions(text) {
  const out = [];
  text.split(/\r?\n/).forEach((raw, i) => {
    if (raw.trim() === "") return;
    const parts = raw.split(/;|\t/);
    if (parts.length !== 2) {
      out.push({ line: i + 1, input: raw, error: "write the latitude and the longitude separated by a semicolon (48 8 0; 11 35)" });
      return;
    }
    out.push({ line: i + 1, input: raw, lat: answer_line(parts[0].trim()), lon: answer_line(parts[1].trim()) });
  });
  return out;
}

function answers_in(out) {
  const answers = [];
  let at = 0;
  for (;;) {
    const found = out.indexOf(answer_start, at);
    if (found < 0) break;
    const end = out.indexOf("\n", found);
    answers.push(out.slice(found + answer_start.length, end < 0 ? out.length : end));
    at = end < 0 ? out.length : end;
  }
  return answers;
}

// Converts the positions with ed50conv: one run for all of them; when the
// program refused a line (or a line was its exit answer), each position is
// run on its own to find which.
export async function convert(engine, positions) {
  const good = positions.filter((p) => !p.error);
  const stdin = good.map((p) => `${p.lat}\n${p.lon}\n`).join("") + "E\n";
  const run = await engine.run("ed50conv", { stdin });
  let answers = answers_in(run.out);
  if (run.out.includes("\u0007") || answers.length !== good.length) {
    answers = [];
    for (const p of good) {
      const one = await engine.run("ed50conv", { stdin: `${p.lat}\n${p.lon}\nE\n` });
      const answer = answers_in(one.out)[0];
      if (one.out.includes("\u0007" + latitude_prompt)) {
        p.error = `latitude refused: ${await why_angle_refused(engine, "latitude", p.lat)}`;
      } else if (one.out.includes("\u0007" + longitude_prompt)) {
        p.error = `longitude refused: ${await why_angle_refused(engine, "longitude", p.lon)}`;
      } else if (!answer) {
        p.error = "ed50conv stopped here: a line that starts with E is its exit answer";
      }
      answers.push(p.error ? null : answer);
    }
  }
  good.forEach((p, i) => {
    if (p.error || !answers[i]) return;
    p.wgs84 = answers[i];
    p.position = split_position(answers[i]);
  });
  return positions;
}

const csv_field = (text) => (/[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);

// CSV of the converted positions, one line per pasted line; the WGS84
// values as ed50conv printed them, the position text with a degree sign.
export function positions_csv(positions) {
  const lines = ["line,ed50_latitude,ed50_longitude,wgs84_latitude,wgs84_longitude,wgs84_position,error"];
  for (const p of positions) {
    lines.push([
      String(p.line), csv_field(p.lat ?? p.input ?? ""), csv_field(p.lon ?? ""),
      p.position?.lat_text ?? "", p.position?.lon_text ?? "",
      csv_field(p.wgs84 ? shown(p.wgs84) : ""), csv_field(p.error ?? ""),
    ].join(","));
  }
  return lines.join("\r\n") + "\r\n";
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
    const positions = await convert(app.engine, pasted_positions(d.ed50_input.value));
    last = positions;
    const body = el("tbody");
    for (const p of positions) {
      body.append(el("tr", { class: p.error ? "refused" : null },
        el("td", {}, String(p.line)),
        el("td", {}, p.lat ?? p.input), el("td", {}, p.lon ?? ""),
        el("td", {}, p.position?.lat_text ?? ""), el("td", {}, p.position?.lon_text ?? ""),
        el("td", {}, p.error ? el("span", { class: "refused" }, p.error) : shown(p.wgs84 ?? ""))));
    }
    d.ed50_table.replaceChildren(el("thead", {}, el("tr", {},
      ...["line", "ED50 latitude", "ED50 longitude", "WGS84 latitude", "WGS84 longitude", "WGS84 position"].map((h) => el("th", { scope: "col" }, h)))), body);
    d.ed50_csv.value = positions_csv(positions);
    const refused = positions.filter((p) => p.error).length;
    d.ed50_status.textContent = `${positions.length - refused} converted` + (refused ? `, ${refused} refused` : "") + ".";
    d.ed50_save.disabled = positions.length === 0;
  });
  d.ed50_save.addEventListener("click", () => {
    if (last) download("wgs84-positions.csv", positions_csv(last), "text/csv");
  });
}
