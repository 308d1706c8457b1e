import fs from "node:fs";
import { launch, open_workbench } from "./tests/support.mjs";
const b = await launch();
const { page } = await open_workbench(b.context, process.env.URL ?? undefined);
const cdp = await b.context.newCDPSession(page);
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
await cdp.send("Profiler.start");
await page.setInputFiles("#session-file", "/tmp/prof/s.json");
await page.waitForFunction(() => document.querySelector("#point-table td.residual")?.textContent, null, { timeout: 300000, polling: 250 });
await new Promise((r) => setTimeout(r, 1000));
const { profile } = await cdp.send("Profiler.stop");
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const self = new Map();
const dt = profile.timeDeltas; 
profile.samples.forEach((id, k) => { const n = byId.get(id); const key = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop().slice(0,40)}:${n.callFrame.lineNumber}`; self.set(key, (self.get(key) ?? 0) + (dt[k] ?? 0)); });
// inclusive time per function
const parent = new Map(); for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
const incl = new Map();
profile.samples.forEach((id, k) => { const seen = new Set(); for (let x = id; x !== undefined; x = parent.get(x)) { const n = byId.get(x); const key = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop().slice(0,40)}:${n.callFrame.lineNumber}`; if (seen.has(key)) continue; seen.add(key); incl.set(key, (incl.get(key) ?? 0) + (dt[k] ?? 0)); } });
// busy stretches
{ let t = profile.startTime, run = [], start = 0; const out = [];
  const flush = () => { if (run.length) { const dur = (run[run.length-1][0] - start)/1000; if (dur > 60) out.push([dur, run]); } run = []; };
  profile.samples.forEach((id, k) => { t += dt[k]; const n = byId.get(id); const name = n.callFrame.functionName; if (name === "(idle)") { flush(); return; } if (!run.length) start = t; run.push([t, id]); });
  flush();
  for (const [dur, r] of out) { const c = new Map(); for (const [, id] of r) { const seen = new Set(); for (let x = id; x !== undefined; x = parent.get(x)) { const f = byId.get(x).callFrame; const key = (f.functionName || "(anon)") + ":" + f.lineNumber; if (seen.has(key)) continue; seen.add(key); c.set(key, (c.get(key) ?? 0) + 1); } }
    console.log("STRETCH", dur.toFixed(0), "ms:", [...c].sort((a,b)=>b[1]-a[1]).slice(1, 14).map(([k,v]) => k + " " + v).join(", ")); } }
console.log("SELF"); for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log((v / 1000).toFixed(0), k);
console.log("INCL"); for (const [k, v] of [...incl].sort((a, b) => b[1] - a[1]).slice(0, 40)) console.log((v / 1000).toFixed(0), k);
await b.close();
