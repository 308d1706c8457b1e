/*
 * Runs the built blockview program in a scratch folder and returns its command run.
 */
#include "test_support.h"

#include "transcript.h"

namespace velorin {

blockview_run run_blockview(const scratch_folder& folder, const std::vector<std::string>& args)
{
    return run_command(folder.folder, program_path("blockview"), args);
}

}  // namespace velorin
