import { launch, open_workbench } from "./tests/support.mjs";
const b = await launch();
const { page } = await open_workbench(b.context);
page.on("console", (m) => console.log(m.text()));
await page.setInputFiles("#session-file", "/tmp/prof/s.json");
await page.waitForFunction(() => document.querySelector("#point-table td.residual")?.textContent, null, { timeout: 300000, polling: 250 });
await b.close();
