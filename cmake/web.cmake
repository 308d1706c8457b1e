# The WebAssembly engine, built by the web preset with Emscripten: every
# program of the suite as an ES module (PROGRAM.mjs and PROGRAM.wasm) in
# bin/, built from the same sources with the same floating-point flags as
# the native programs, and bin/suite.mjs beside them, through which a page or
# Node runs them:
#
#   import { run } from "./suite.mjs";
#   const { status, stdout, stderr, files } = await run("rectcal", { stdin });
#
# Every program of programs.list joins the engine but those marked native.

# How every module is linked:
# - an ES module exporting a factory, each call a fresh instance with its
#   own memory and file system (process-wide state starts at zero);
# - for pages, workers and Node alike: suite.mjs hands in the compiled
#   WebAssembly, so the module never fetches or reads a file itself;
# - main runs only when suite.mjs calls it, after the input files are in
#   place; exit() ends the runtime, flushing the C streams, and reports the
#   status;
# - a small memory to start with (1 MB of stack, 4 MB in all), growing
#   when a program needs more: a page runs many short programs;
# - the file system in memory (MEMFS), with the file names kept as the
#   bytes the program gives (web/byte_names.js);
# - main called with its arguments in the heap (web/main_arguments.js), so
#   that a long argument list does not overrun the stack; malloc exported
#   for that.
set(velorin_web_link_options
  -sMODULARIZE=1
  -sEXPORT_ES6=1
  -sENVIRONMENT=web,worker
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sTOTAL_STACK=1MB
  -sINITIAL_MEMORY=4MB
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,callMain
  -sEXPORTED_FUNCTIONS=_main,_malloc
  "SHELL:--post-js ${PROJECT_SOURCE_DIR}/web/byte_names.js"
  "SHELL:--post-js ${PROJECT_SOURCE_DIR}/web/main_arguments.js")

set(velorin_web_module_list "")
foreach(program IN LISTS velorin_web_programs)
  if(NOT TARGET ${program})
    message(FATAL_ERROR "web engine: no program named ${program} in this build")
  endif()
  set_target_properties(${program} PROPERTIES SUFFIX ".mjs")
  target_link_options(${program} PRIVATE ${velorin_web_link_options})
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/web/byte_names.js ${PROJECT_SOURCE_DIR}/web/main_arguments.js)
  string(APPEND velorin_web_module_list "\"${program}\", ")
endforeach()
string(REGEX REPLACE ", $" "" velorin_web_module_list "${velorin_web_module_list}")

# suite.mjs, with the list of programs written in.
configure_file(${PROJECT_SOURCE_DIR}/web/suite.mjs.in ${CMAKE_BINARY_DIR}/bin/suite.mjs @ONLY)

# The library face (library/velorin_library.h) as one long-lived module,
# bin/velorin-library.mjs and .wasm: no main, the runtime kept alive
# between calls, the C functions and the allocator exported; and
# bin/library.mjs, its JavaScript face, which a page or Node imports.
add_executable(velorin-library ${PROJECT_SOURCE_DIR}/library/velorin_library.cpp)
target_link_libraries(velorin-library PRIVATE velorin_library)
set_target_properties(velorin-library PROPERTIES SUFFIX ".mjs")
set(velorin_library_exports
  _velorin_read_angle _velorin_read_pixel _velorin_pixel_of _velorin_model_pixel
  _velorin_position_of _velorin_round_trip _velorin_format_position _velorin_read_block
  _velorin_block_text _velorin_lsqcal _velorin_ink_of_rgba _velorin_gridfind
  _velorin_snap_crossing _malloc _free)
string(REPLACE ";" "," velorin_library_exports "${velorin_library_exports}")
target_link_options(velorin-library PRIVATE
  -sMODULARIZE=1
  -sEXPORT_ES6=1
  -sENVIRONMENT=web,worker
  --no-entry
  -sEXIT_RUNTIME=0
  -sTOTAL_STACK=1MB
  -sINITIAL_MEMORY=4MB
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=${velorin_library_exports})
configure_file(${PROJECT_SOURCE_DIR}/web/library.mjs ${CMAKE_BINARY_DIR}/bin/library.mjs COPYONLY)
