#include "banner.h"

#include "output.h"

namespace velorin {

void print_banner(const char* title, const char* second_title)
{
    output_literal("*******************************************************************\n"
                   "*                                                                 *\n");
    output_text(title);
    if (second_title != nullptr)
        output_text(second_title);
    output_literal("*                   V 1.5, for use with Velorin                   *\n"
                   "*                                                                 *\n"
                   "*******************************************************************\n\n");
    output_done();
}

}  // namespace velorin
