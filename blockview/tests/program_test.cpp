// blockview as a command: options, exit statuses, map sizes from image
// headers, output files and failed output.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "map_size.h"
#include "test_support.h"
#include "transcript.h"

namespace velorin {

namespace {

using tooling::read_image_size;

// The first 33 bytes of a PNG file of 4000 x 3000 pixels: signature, IHDR
// length 13, "IHDR", width, height, bit depth 8, colour type 2, three zero
// bytes, and a CRC (not checked).
std::string png_header(unsigned width, unsigned height)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (unsigned value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    bytes += std::string("\x08\x02\0\0\0", 5) + "CRC!";
    return bytes;
}

// A JPEG start: SOI, an APP0 segment of 16 bytes, a DHT segment (FFC4, a
// marker in the frame range that is not a frame), fill bytes, then the frame
// header with precision 8, height 800 (0x0320), width 600 (0x0258).
std::string jpeg_header(unsigned char frame_marker)
{
    std::string bytes("\xff\xd8", 2);
    bytes += std::string("\xff\xe0\x00\x10", 4) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    bytes += std::string("\xff\xc4\x00\x05\x00\x00\x00", 7);
    bytes += std::string("\xff\xff", 2);  // fill byte before the next marker
    bytes += std::string("\xff", 1) + static_cast<char>(frame_marker) +
             std::string("\x00\x11\x08\x03\x20\x02\x58\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 17);
    return bytes;
}

TEST(BlockviewImageSize, ReadsPngAndJpegHeaders)
{
    scratch_folder folder;
    const struct {
        const char* name;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"map.png", png_header(4000, 3000), 4000, 3000},
        {"wide.png", png_header(100000, 1), 100000, 1},
        {"baseline.jpg", jpeg_header(0xC0), 600, 800},
        {"progressive.jpg", jpeg_header(0xC2), 600, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(read_image_size(folder.write(c.name, c.bytes), width, height, error)) << error;
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
}

TEST(BlockviewImageSize, RefusesWhatItCannotMeasure)
{
    scratch_folder folder;
    std::string jpeg_without_frame = std::string("\xff\xd8\xff\xda\x00\x02", 6);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut.png", png_header(4000, 3000).substr(0, 20), ": damaged PNG header"},
        {"zero.png", png_header(0, 3000), ": damaged PNG header"},
        {"scan.jpg", jpeg_without_frame, ": no frame size found in the JPEG header"},
        {"cut.jpg", jpeg_header(0xC0).substr(0, 30), ": no frame size found in the JPEG header"},
        {"map.gif", "GIF89a\x10\x00\x10\x00",
         ": not a PNG, JPEG or TIFF file; give the map size with --size WxH"},
        {"empty.png", "", ": not a PNG, JPEG or TIFF file; give the map size with --size WxH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        std::string error;
        std::string path = folder.write(c.name, c.bytes);
        EXPECT_FALSE(read_image_size(path, width, height, error));
        EXPECT_EQ(path + c.reason, error);
    }
}

TEST(BlockviewProgram, TakesTheMapSizeFromTheImageAndReferencesIt)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    folder.write("map.png", png_header(1000, 800));
    blockview_run run = run_blockview(folder, {"--image", "map.png", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ("", run.error_output);
    EXPECT_NE(std::string::npos,
              run.output.find("<image x=\"0\" y=\"0\" width=\"1000\" height=\"800\" "
                              "preserveAspectRatio=\"none\" xlink:href=\"map.png\"/>"));

    // --size wins over the header; the image is still referenced.
    run = run_blockview(folder, {"--size=500x400", "--image=map.png", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_NE(std::string::npos,
              run.output.find("<image x=\"0\" y=\"0\" width=\"500\" height=\"400\" "
                              "preserveAspectRatio=\"none\" xlink:href=\"map.png\"/>"));
}

TEST(BlockviewProgram, WritesTheOutputFileWhenAsked)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    blockview_run to_stdout = run_blockview(folder, {"--size", "1000x1000", "cal.txt"});
    blockview_run to_file = run_blockview(folder, {"-o", "overlay.svg", "--size", "1000x1000", "cal.txt"});
    ASSERT_EQ(0, to_file.status) << to_file.error_output;
    EXPECT_EQ("", to_file.output);
    EXPECT_EQ(to_stdout.output, read_file(folder.path("overlay.svg")));
    EXPECT_EQ(0u, to_stdout.output.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0));
}

// An affine block with every coefficient the same value v.
std::string uniform_block(const std::string& v)
{
    std::string vector = "[" + v + ", " + v + ", " + v + "],\n";
    return "C_X : " + vector + "C_Y : " + vector + "C_Long : " + vector + "C_Lat : " + vector +
           "A : 0.0,\n";
}

TEST(BlockviewProgram, ExitStatusAndOneLineForEveryFailure)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    folder.write("map.gif", "GIF89a");
    folder.write("map.png", png_header(1000, 800));
    // 100 degrees per pixel: 100,000 degrees across a 1000-pixel map.
    folder.write("wild.txt", "C_X : [0, 0.01, 0],\nC_Y : [0, 0.01, 0],\n"
                             "C_Long : [0, 100, 0],\nC_Lat : [0, 100, 0],\nA : 0.0,\n");
    folder.write("bad.txt", "C_X : [0, 1, 0],\nC_Lon : [0, 1, 0],\n");
    // Models without a usable area. Every value 0: one position. Every
    // value 1e-300: positions below 1e-296 degrees apart. Every value
    // 1e300: lon = 1e300 (1 + x + y), up to about 2e303 degrees. And
    // lon = 500 + x / 1000, lat = 100 + x / 1000 beyond the globe on the
    // whole 1000-pixel map.
    folder.write("zero.txt", uniform_block("0"));
    folder.write("tiny.txt", uniform_block("1e-300"));
    folder.write("huge.txt", uniform_block("1e300"));
    folder.write("off.txt", "C_X : [0, 1, 0],\nC_Y : [0, 1, 0],\n"
                            "C_Long : [500, 0.001, 0],\nC_Lat : [100, 0, 0.001],\nA : 0.0,\n");
    // The geo-to-pixel model checked too: C_X[0] 1e300 puts every
    // position 1e300 pixels to the right; C_X and C_Y all 0 put every one
    // at pixel (0, 0); C_X[1] 1e308 times a longitude of 9 overflows.
    std::string example = affine_example_file;
    folder.write("far.txt", std::string(example).replace(example.find("-8.9000000000E+03"), 17,
                                                         " 1.0000000000E+300"));
    folder.write("onepixel.txt", "C_X : [0, 0, 0],\nC_Y : [0, 0, 0],\n"
                                 "C_Long : [8.9, 0.001, 0],\nC_Lat : [49.1, -0.001, 0],\nA : 0.0,\n");
    folder.write("overflow.txt", "C_X : [0, 1e308, 0],\nC_Y : [49100, -1000, 0],\n"
                                 "C_Long : [8.9, 0.001, 0],\nC_Lat : [49.1, -0.001, 0],\nA : 0.0,\n");
    std::filesystem::create_directory(folder.path("folder.txt"));
    const std::string usage = " (see blockview --help)\n";
    const std::string not_drawn = " lines over this map; at most 1000 are drawn each way\n";
    const std::string no_area = ": no usable area: C_Long and C_Lat ";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{}, 2, "blockview: no block file given" + usage},
        {{"--size", "10x10"}, 2, "blockview: no block file given" + usage},
        {{"cal.txt"}, 2,
         "blockview: the map size is unknown: give --image PATH or --size WxH\n"},
        {{"--size", "1000", "cal.txt"}, 2,
         "blockview: --size: '1000' is not WIDTHxHEIGHT in whole pixels (e.g. 4000x3000)" + usage},
        {{"--size", "0x10", "cal.txt"}, 2,
         "blockview: --size: '0x10': a side must be at least 1 pixel" + usage},
        {{"--size", "10x-10", "cal.txt"}, 2,
         "blockview: --size: '10x-10': a side must be at least 1 pixel" + usage},
        // 2^30 = 1073741824 is the largest side; 2^63 is beyond a long.
        {{"--size", "1073741825x10", "cal.txt"}, 2,
         "blockview: --size: '1073741825x10': 1073741825 pixels is above the limit of "
         "1073741824 (2^30) per side" + usage},
        {{"--size", "10x9223372036854775808", "cal.txt"}, 2,
         "blockview: --size: '10x9223372036854775808': 9223372036854775808 is out of range "
         "(at most 1073741824 pixels per side)" + usage},
        {{"--size", "10x10", "--step", "0", "cal.txt"}, 2,
         "blockview: --step: '0' is not a number of degrees above 0 and up to 90" + usage},
        {{"--size", "10x10", "--step", "half", "cal.txt"}, 2,
         "blockview: --step: 'half' is not a number of degrees above 0 and up to 90" + usage},
        {{"--size", "10x10", "--step", "91", "cal.txt"}, 2,
         "blockview: --step: '91' is not a number of degrees above 0 and up to 90" + usage},
        {{"--size", "10x10", "--step", "1e999", "cal.txt"}, 2,
         "blockview: --step: '1e999' is out of range (a number of degrees above 0 and up to 90)" +
             usage},
        {{"--size", "10x10", "--step"}, 2, "blockview: option '--step' needs a value" + usage},
        {{"--colour", "red", "cal.txt"}, 2, "blockview: unknown option '--colour'" + usage},
        {{"--size", "10x10", "--layers", "graticule,grid", "cal.txt"}, 2,
         "blockview: --layers: unknown layer 'grid' (known: graticule, labels, round-trip, "
         "legend)" + usage},
        {{"--size", "10x10", "--layers", "", "cal.txt"}, 2,
         "blockview: --layers: unknown layer '' (known: graticule, labels, round-trip, legend)" +
             usage},
        {{"--size", "10x10", "cal.txt", "other.txt"}, 2,
         "blockview: more than one block file given ('cal.txt', 'other.txt')" + usage},
        {{"--size", "10x10", "-o", "", "cal.txt"}, 2,
         "blockview: option '-o' has an empty file name" + usage},
        {{"--size", "10x10", "--image=", "cal.txt"}, 2,
         "blockview: option '--image' has an empty file name" + usage},
        {{"--size", "10x10", ""}, 2, "blockview: the block file name is empty" + usage},
        // 1 degree over 0.0001 degrees is 10,001 lines; 1 / 1e-19 is 1e19,
        // beyond any count worth printing, and 48.1 / 4.9e-324 overflows.
        {{"--size", "1000x1000", "--step", "0.0001", "cal.txt"}, 2,
         "blockview: --step 0.0001 gives 10001" + not_drawn},
        {{"--size", "1000x1000", "--step", "1e-19", "cal.txt"}, 2,
         "blockview: --step 1e-19 gives over 10^15" + not_drawn},
        {{"--size", "1000x1000", "--step", "1e-300", "cal.txt"}, 2,
         "blockview: --step 1e-300 gives over 10^15" + not_drawn},
        {{"--size", "1000x1000", "--step", "4.9e-324", "cal.txt"}, 2,
         "blockview: --step 4.9e-324 gives over 10^15" + not_drawn},
        // The output never replaces an input.
        {{"--size", "10x10", "-o", "cal.txt", "cal.txt"}, 2,
         "blockview: -o cal.txt: that is the block file cal.txt; the overlay would overwrite it" +
             usage},
        {{"--image", "map.png", "-o", "./map.png", "cal.txt"}, 2,
         "blockview: -o ./map.png: that is the image map.png; the overlay would overwrite it" +
             usage},
        // The block reader's refusals, each the file, the line and what is
        // wrong (the reader's own tests have every one).
        {{"--size", "100x100", "bad.txt"}, 1,
         "blockview: bad.txt:2: unknown key 'C_Lon' (expected C_X, C_Y, C_Long, C_Lat or A)\n"},
        {{"--size", "100x100", "absent.txt"}, 1,
         "blockview: absent.txt: cannot read: No such file or directory\n"},
        {{"--size", "100x100", "folder.txt"}, 1,
         "blockview: folder.txt: is a directory, not a coefficient file\n"},
        {{"--size", "100x100", "/dev/zero"}, 1,
         "blockview: /dev/zero: longer than 65536 bytes; a coefficient file is below 1.3 KB\n"},
        {{"--size", "1000x1000", "wild.txt"}, 1,
         "blockview: wild.txt" + no_area + "spread the image over more than twice the globe\n"},
        {{"--size", "1000x1000", "zero.txt"}, 1,
         "blockview: zero.txt" + no_area + "give the image no extent in latitude or longitude\n"},
        {{"--size", "1000x1000", "tiny.txt"}, 1,
         "blockview: tiny.txt" + no_area + "give the image no extent in latitude or longitude\n"},
        {{"--size", "1000x1000", "huge.txt"}, 1,
         "blockview: huge.txt" + no_area + "spread the image over more than twice the globe\n"},
        {{"--size", "1000x1000", "off.txt"}, 1,
         "blockview: off.txt" + no_area +
             "put the whole image outside latitude -90..90 and longitude -180..180\n"},
        {{"--size", "1000x1000", "far.txt"}, 1,
         "blockview: far.txt: no usable area: C_X and C_Y take no position of the image back "
         "near the image\n"},
        {{"--size", "1000x1000", "onepixel.txt"}, 1,
         "blockview: onepixel.txt: no usable area: C_X and C_Y shrink the image to a thousandth "
         "of its size or less\n"},
        {{"--size", "1000x1000", "overflow.txt"}, 1,
         "blockview: overflow.txt: no usable area: C_X and C_Y give pixels over the image that "
         "are not finite\n"},
        {{"--image", "map.gif", "cal.txt"}, 1,
         "blockview: map.gif: not a PNG, JPEG or TIFF file; give the map size with --size WxH\n"},
        {{"--image", "absent.png", "cal.txt"}, 1,
         "blockview: absent.png: cannot read: No such file or directory\n"},
        {{"--size", "10x10", "-o", "no/such/folder/x.svg", "cal.txt"}, 1,
         "blockview: no/such/folder/x.svg: cannot create: No such file or directory\n"},
        {{"--size", "10x10", "-o", "folder.txt", "cal.txt"}, 1,
         "blockview: folder.txt: is a directory\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        blockview_run run = run_blockview(folder, c.args);
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ(c.message, run.error_output);
        EXPECT_EQ("", run.output);
    }
    EXPECT_EQ(affine_example_file, read_file(folder.path("cal.txt")));
}

// -o through a symbolic link or a second hard link to an input is refused
// too: the test is the file, not its name.
TEST(BlockviewProgram, NeverWritesOverAnInputThroughALink)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    ASSERT_EQ(0, symlink("cal.txt", folder.path("soft.svg").c_str()));
    ASSERT_EQ(0, link(folder.path("cal.txt").c_str(), folder.path("hard.svg").c_str()));
    for (const char* output : {"soft.svg", "hard.svg"}) {
        SCOPED_TRACE(output);
        blockview_run run = run_blockview(folder, {"--size", "10x10", "-o", output, "cal.txt"});
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("blockview: -o " + std::string(output) +
                      ": that is the block file cal.txt; the overlay would overwrite it (see "
                      "blockview --help)\n",
                  run.error_output);
    }
    EXPECT_EQ(affine_example_file, read_file(folder.path("cal.txt")));
}

// An output file that is a link keeps the link: the file it names is
// replaced, with the mode of the file it replaces.
TEST(BlockviewProgram, WritesThroughALinkAndKeepsTheMode)
{
    scratch_folder folder;
    folder.write("cal.txt", affine_example_file);
    folder.write("old.svg", "old\n");
    ASSERT_EQ(0, chmod(folder.path("old.svg").c_str(), 0640));
    ASSERT_EQ(0, symlink("old.svg", folder.path("overlay.svg").c_str()));
    blockview_run run = run_blockview(folder, {"--size", "10x10", "-o", "overlay.svg", "cal.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    struct stat link_info, file_info;
    ASSERT_EQ(0, lstat(folder.path("overlay.svg").c_str(), &link_info));
    EXPECT_TRUE(S_ISLNK(link_info.st_mode));
    ASSERT_EQ(0, stat(folder.path("old.svg").c_str(), &file_info));
    EXPECT_EQ(0640u, file_info.st_mode & 07777);
    EXPECT_EQ(0u, read_file(folder.path("old.svg")).rfind("<?xml ", 0));
}

// Output that cannot be written: standard output full, closed or a pipe
// whose reader has gone (SIGPIPE is ignored, so the write fails), for the
// overlay and for --help and --version; and a file under a file-size limit
// with SIGXFSZ at its default action, as a shell leaves it. Each ends with
// status 1 and one line; the file-size limit leaves the older file as it
// was and no temporary file behind.
TEST(BlockviewProgram, FailedOutputIsStatusOneAndLeavesNoPartialFile)
{
    const struct {
        output_target target;
        const char* reason;
    } targets[] = {
        {output_target::full, "No space left on device"},
        {output_target::closed, "Bad file descriptor"},
        {output_target::broken, "Broken pipe"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"--size", "1000x800", "bent.txt"},
        {"--help"},
        {"--version"},
    };
    for (const auto& t : targets) {
        for (const auto& arguments : commands) {
            SCOPED_TRACE(std::string(t.reason) + " " + arguments.front());
            run_options options;
            options.files_before = {{"bent.txt", bent_nine_value_file}};
            options.output = t.target;
            options.arguments = arguments;
            transcript run = run_transcript(program_path("blockview"), "", options);
            EXPECT_FALSE(run.timed_out);
            EXPECT_EQ(1, run.status);
            EXPECT_EQ("blockview: standard output: cannot write: " + std::string(t.reason) + "\n",
                      run.error_output);
        }
    }

    // The overlay of a 1000 x 800 map is above 4 KiB, a limit of 4096 bytes
    // stops it part way.
    run_options options;
    options.files_before = {{"bent.txt", bent_nine_value_file}, {"overlay.svg", "older\n"}};
    options.arguments = {"--size", "1000x800", "-o", "overlay.svg", "bent.txt"};
    options.file_size_limit = 4096;
    transcript run = run_transcript(program_path("blockview"), "", options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("blockview: overlay.svg: cannot write: File too large\n", run.error_output);
    const std::map<std::string, std::string> unchanged = {
        {"bent.txt", bent_nine_value_file}, {"overlay.svg", "older\n"}};
    EXPECT_EQ(unchanged, run.files);

    options.file_size_limit = 0;
    run = run_transcript(program_path("blockview"), "", options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_GT(run.files.at("overlay.svg").size(), 4096u);
}

TEST(BlockviewProgram, HelpAndVersion)
{
    scratch_folder folder;
    blockview_run help = run_blockview(folder, {"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.output.rfind("Usage: blockview [OPTION]... BLOCKFILE\n", 0));
    for (const char* option : {"--image", "--size", "--step", "--layers", "--output", "--version"})
        EXPECT_NE(std::string::npos, help.output.find(option)) << option;
    blockview_run version = run_blockview(folder, {"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(std::string("blockview (Velorin map calibrators) 1.5\n"), version.output);
}

// Drawn whole at the largest size the round-trip grid is meant for; how
// long it takes is for a benchmark, not for this test.
TEST(BlockviewProgram, ATenThousandPixelMapIsDrawnWhole)
{
    scratch_folder folder;
    folder.write("bent.txt", bent_nine_value_file);
    blockview_run run = run_blockview(folder, {"--size", "10000x10000", "-o", "big.svg", "bent.txt"});
    ASSERT_EQ(0, run.status) << run.error_output;
    std::string svg = read_file(folder.path("big.svg"));
    EXPECT_NE(std::string::npos, svg.find("<g id=\"round-trip\""));
    EXPECT_EQ(svg.size() - 7, svg.rfind("</svg>\n"));
}

TEST(BlockviewProgram, ManualPageRendersWithoutWarnings)
{
    if (!on_path("groff"))
        GTEST_SKIP() << "groff not found: install groff to check the manual page";
    scratch_folder folder;
    std::string command = "groff -man -ww -z '" VELORIN_MAN_DIR "/blockview.1' > '" +
                          folder.path("groff.log") + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));
    EXPECT_EQ("", read_file(folder.path("groff.log")));
}

}  // namespace

}  // namespace velorin
