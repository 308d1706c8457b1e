// A table body that holds only the rows in sight, and a margin of rows
// either side, out of any number: a list of ten thousand points is laid out
// as a few dozen rows, so that building, checking and redrawing it never
// holds the page. The rows out of the window are stood for by the body's
// padding, at the height of a row, so that the scroll bar and the place of
// everything below the table are as if every row were there.
//
// The body must be laid out as a block (its padding is the space of the
// rows left out), its rows of one height, and `scroller` the element that
// scrolls it into sight.
//
//   const rows = row_window(scroller, body, { make_row, forget_row });
//   rows.set_count(n)   the table has n rows (0 .. n - 1)
//   rows.refresh()      lays out the rows now in sight (after a scroll,
//                       a resize, or a change of what the rows show)
//   rows.each(f)        f(i, row) for every row built now
//   rows.show(i)        scrolls row i into sight and builds it
//   rows.rebuild()      builds every row in the window anew
//   rows.close()        stops following the scroller (the table is gone)
//
// make_row(i) returns the <tr> of row i; forget_row(i, tr) is told when a
// row leaves the window, so that whoever keeps its parts can drop them.

const margin = 24;          // rows built beyond the edges of the sight
const unseen_rows = 60;     // rows built while the table is not laid out
const first_height = 30;    // pixels, a row's height until one is measured

export function row_window(scroller, body, { make_row, forget_row = () => {} }) {
  const built = new Map();  // row number -> <tr>, in the window
  let count = 0;
  let height = first_height;
  let queued = false;
  let closed = false;

  // The rows [from, to) that the window should hold now.
  function wanted() {
    const sight = scroller.getBoundingClientRect();
    if (sight.height === 0) return [0, Math.min(count, unseen_rows)];
    const top = body.getBoundingClientRect().top;
    const first = Math.floor((sight.top - top) / height);
    const last = Math.ceil((sight.bottom - top) / height);
    return [Math.max(0, Math.min(count, first - margin)), Math.max(0, Math.min(count, last + margin))];
  }

  function lay_out([from, to]) {
    for (const [i, tr] of built) {
      if (i < from || i >= to) {
        tr.remove();
        built.delete(i);
        forget_row(i, tr);
      }
    }
    // Rows before the first kept one go in front of it, the others after.
    const kept = [...built.keys()].sort((a, b) => a - b);
    const before = document.createDocumentFragment(), after = document.createDocumentFragment();
    for (let i = from; i < to; ++i) {
      if (built.has(i)) continue;
      const tr = make_row(i);
      built.set(i, tr);
      (kept.length && i < kept[0] ? before : after).append(tr);
    }
    body.prepend(before);
    body.append(after);
    // The padding goes with the rows before the rows are measured: the
    // measurement lays the page out, and a body short of the rows just
    // taken out would pull the scroller's position back to fit it.
    const pad = () => {
      body.style.paddingTop = `${from * height}px`;
      body.style.paddingBottom = `${(count - to) * height}px`;
    };
    pad();
    if (built.size > 0) {
      const each = (body.getBoundingClientRect().height - padding(body)) / built.size;
      if (each > 0 && Math.abs(each - height) >= 0.5) {
        height = each;
        pad();
      }
    }
  }

  function refresh() {
    queued = false;
    if (!closed) lay_out(wanted());
  }

  function refresh_soon() {
    if (queued) return;
    queued = true;
    requestAnimationFrame(refresh);
  }

  scroller.addEventListener("scroll", refresh_soon, { passive: true });
  const resized = new ResizeObserver(refresh_soon);
  resized.observe(scroller);

  return {
    set_count(n) {
      count = n;
      refresh();
    },
    refresh,
    each(f) {
      for (const [i, tr] of built) f(i, tr);
    },
    show(i) {
      if (i < 0 || i >= count) return;
      if (!built.has(i)) {
        const sight = scroller.getBoundingClientRect();
        const row_top = body.getBoundingClientRect().top + i * height;
        scroller.scrollTop += row_top - (sight.top + sight.height / 2);
        refresh();
      }
      built.get(i)?.scrollIntoView({ block: "nearest" });
    },
    close() {
      scroller.removeEventListener("scroll", refresh_soon);
      resized.disconnect();
      closed = true;
    },
    rebuild() {
      const range = wanted();
      lay_out([0, 0]);
      lay_out(range);
    },
  };
}

// The body's padding now (the rows left out), in pixels.
function padding(body) {
  return (parseFloat(body.style.paddingTop) || 0) + (parseFloat(body.style.paddingBottom) || 0);
}
