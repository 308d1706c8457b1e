// The worker that fits lsqcal for the residual table (lsq.mjs), with a
// library instance of its own, so that a fit of thousands of points runs
// beside the page instead of holding it.
//
//   page -> worker   { open: the carried library, or null for the one
//                      beside the page }, once, first
//                    { id, points, args }: lsqcal on a point list
//   worker -> page   { id, result } with the library's answer
//                    ({ status, block, report, error }), or { id, error }
import { open_library_instance } from "./engine.mjs";

let library = null;

self.onmessage = async ({ data }) => {
  if ("open" in data) {
    library = open_library_instance(data.open);
    return;
  }
  try {
    const face = await library;
    self.postMessage({ id: data.id, result: face.lsqcal(data.points, data.args) });
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.message || error) });
  }
};
