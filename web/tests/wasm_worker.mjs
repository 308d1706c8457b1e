// A worker thread of the tests: runs the engine's programs on request, so
// that several run at once and a run that never ends can be stopped.
// Messages in: { program, request }; out: { result } or { error }.
import { parentPort, workerData } from "node:worker_threads";

const { run } = await import(workerData.suite_url);

parentPort.on("message", async ({ program, request }) => {
  try {
    const result = await run(program, request);
    const transfer = [result.stdout.buffer, result.stderr.buffer,
      ...Object.values(result.files).map((bytes) => bytes.buffer)];
    parentPort.postMessage({ result }, transfer);
  } catch (error) {
    parentPort.postMessage({ error: String(error?.stack ?? error) });
  }
});
