// lsqcal's worker: it fits for the residual table (lsq.mjs) with a library
// instance of its own, and runs the lsqcal program at "Calibrate" with a
// suite of its own, so that thousands of points are fitted beside the
// page instead of holding it.
//
//   page -> worker   { open: the carried library, suite: the carried
//                      suite with the programs it runs (null for those
//                      beside the page) }, once, first
//                    { id, points, args }: the library's lsqcal on a list
//                    { id, run: { program, options } }: a program run
//   worker -> page   { id, result } with the library's answer ({ status,
//                    block, report, error }) or the run's result (as
//                    suite.mjs gives it), or { id, error }
import { open_library_instance, open_suite_instance } from "./engine.mjs";

let library = null;
let suite = null;
let carried_suite = null;

async function answer(data) {
  if (data.run) {
    suite ??= open_suite_instance(carried_suite);
    return (await suite).run(data.run.program, data.run.options);
  }
  return (await library).lsqcal(data.points, data.args);
}

self.onmessage = async ({ data }) => {
  if ("open" in data) {
    library = open_library_instance(data.open);
    carried_suite = data.suite;
    return;
  }
  try {
    self.postMessage({ id: data.id, result: await answer(data) });
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.message || error) });
  }
};
