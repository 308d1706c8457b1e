// blockexport as a command: its options and refusals, the bytes of the
// files it writes, and how it writes them.
#include <algorithm>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "export_formats.h"
#include "test_support.h"
#include "transcript.h"

namespace velorin {

namespace {

// A leaning affine block as a calibrator writes it (CR LF), with values
// that print exactly: C_Long = (10.25, 0.0005, -0.000125),
// C_Lat = (47.75, -0.00025, 0.0000625). C_X and C_Y play no part.
const char leaning_file[] =
    "                      C_X         : [-2.0480000000E+04,  2.0000000000E+03,  0.0000000000E+00],\r\n"
    "                      C_Y         : [ 1.9100000000E+05, -4.0000000000E+03,  0.0000000000E+00],\r\n"
    "                      C_Long      : [ 1.0250000000E+01,  5.0000000000E-04, -1.2500000000E-04],\r\n"
    "                      C_Lat       : [ 4.7750000000E+01, -2.5000000000E-04,  6.2500000000E-05],\r\n"
    "                      A           : 7.1,\r\n"
    "\r\n";

// Its world file, worked out by hand from the lines' meaning: A, the
// longitude per pixel to the right, C_Long[1]; D, the latitude per pixel
// to the right, C_Lat[2]; B, the longitude per pixel down, C_Long[2]; E,
// the latitude per pixel down, C_Lat[1]; C and F, the position of the
// centre of the top left pixel, which is the block's pixel (0, 0):
// C_Long[0] and C_Lat[0].
const char leaning_world_file[] =
    "0.0005\n"
    "0.0000625\n"
    "-0.000125\n"
    "-0.00025\n"
    "10.25\n"
    "47.75\n";

// An affine block whose positions are binary fractions, so that every
// sampled position prints exactly: lon = 9 + X / 1024, lat = 49 - Y / 1024.
calibration binary_block()
{
    calibration c;
    c.terms = affine_terms;
    c.c_x[0] = -9216;
    c.c_x[1] = 1024;
    c.c_y[0] = 50176;
    c.c_y[1] = -1024;
    c.c_long[0] = 9;
    c.c_long[1] = 0.0009765625;
    c.c_lat[0] = 49;
    c.c_lat[1] = -0.0009765625;
    return c;
}

// A nine-value block with a little curvature.
calibration nine_value_block()
{
    calibration c;
    c.terms = biquad_terms;
    c.c_x[0] = -1900;
    c.c_x[3] = 200;
    c.c_y[0] = 19800;
    c.c_y[3] = -400;
    c.c_long[0] = 9.5;
    c.c_long[3] = 0.005;
    c.c_long[1] = 1e-6;
    c.c_lat[0] = 49.5;
    c.c_lat[3] = -0.0025;
    c.c_lat[2] = 1e-8;
    return c;
}

std::string joined(const std::vector<std::string>& args)
{
    std::string line;
    for (const auto& a : args)
        line += a + " ";
    return line;
}

transcript run_blockexport(const run_options& options)
{
    return run_transcript(program_path("blockexport"), "", options);
}

TEST(BlockexportProgram, RefusesWithOneLineAndWritesNothing)
{
    run_options base;
    base.files_before = {
        {"cal.txt", leaning_file},
        {"nine.txt", block_text(nine_value_block())},
        {"map.png", png_header(100, 80)},
        {"map.gif", "GIF89a"},
        {"bad.txt", "C_X : [0, 1, 0],\nC_Lon : [0, 1, 0],\n"},
        // 100 degrees per pixel: 100,000 degrees across a 1000-pixel map.
        {"wild.txt", "C_X : [0, 0.01, 0],\nC_Y : [0, 0.01, 0],\n"
                     "C_Long : [0, 100, 0],\nC_Lat : [0, 100, 0],\nA : 0.0,\n"},
        // Every pixel at the same longitude: no area.
        {"flat.txt", "C_X : [0, 1, 0],\nC_Y : [0, 1, 0],\n"
                     "C_Long : [9, 0, 0],\nC_Lat : [49, -0.001, 0],\nA : 0.0,\n"},
    };
    base.links_before = {{"link.wld", "cal.txt"}};
    // The files as the run finds them: the link is listed with what it
    // points to.
    std::map<std::string, std::string> unchanged = base.files_before;
    unchanged["link.wld"] = leaning_file;
    const std::string see = " (see blockexport --help)\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{}, 2, "no block file given" + see},
        {{"cal.txt"}, 2,
         "no output chosen: give --world, --vrt, --points, --gcps or -o FILE" + see},
        {{"--world", "--vrt", "cal.txt"}, 2,
         "choose one output: --world and --vrt were both given" + see},
        {{"-o", "map.txt", "cal.txt"}, 2,
         "-o map.txt: the name does not say what to write (.wld .pgw .jgw .tfw, .vrt, "
         ".points); add --world, --vrt, --points or --gcps" + see},
        {{"--gcps", "--grid", "1", "cal.txt"}, 2,
         "--grid: '1' is not a whole number of points from 2 to 100" + see},
        {{"--gcps", "--grid=101", "cal.txt"}, 2,
         "--grid: '101' is not a whole number of points from 2 to 100" + see},
        {{"--gcps", "cal.txt", "--grid"}, 2, "option '--grid' needs a value" + see},
        {{"--world", "--grid", "9", "--size", "10x10", "-o", "m.wld", "cal.txt"}, 2,
         "--grid applies to --vrt, --points and --gcps, not to a world file" + see},
        {{"--colour", "red", "cal.txt"}, 2, "unknown option '--colour'" + see},
        {{"--world=yes", "cal.txt"}, 2, "unknown option '--world=yes'" + see},
        // blockview's own refusals of its options.
        {{"--gcps", "--size", "1000", "cal.txt"}, 2,
         "--size: '1000' is not WIDTHxHEIGHT in whole pixels (e.g. 4000x3000)" + see},
        {{"--gcps", "--size", "10x10", "cal.txt", "nine.txt"}, 2,
         "more than one block file given ('cal.txt', 'nine.txt')" + see},
        {{"--vrt", "--size", "100x80", "-o", "m.vrt", "cal.txt"}, 2,
         "a VRT references the map image: give --image PATH\n"},
        {{"--world", "--size", "100x80", "cal.txt"}, 2,
         "name the output with -o FILE, or give --image PATH to name it after the image\n"},
        {{"--gcps", "cal.txt"}, 2, "the map size is unknown: give --image PATH or --size WxH\n"},
        {{"--world", "--image", "map.png", "nine.txt"}, 1,
         "nine.txt: nine values per vector (a biquadratic model); a world file holds only an "
         "affine one: write a VRT with control points (--vrt)\n"},
        // The block reader's and blockview's refusals of a block.
        {{"--gcps", "--size", "100x100", "bad.txt"}, 1,
         "bad.txt:2: unknown key 'C_Lon' (expected C_X, C_Y, C_Long, C_Lat or A)\n"},
        {{"--gcps", "--size", "1000x1000", "wild.txt"}, 1,
         "wild.txt: no usable area: C_Long and C_Lat spread the image over more than twice the globe\n"},
        {{"--gcps", "--size", "100x100", "flat.txt"}, 1,
         "flat.txt: no usable area: C_Long and C_Lat give the image no extent in latitude or longitude\n"},
        {{"--world", "--image", "absent.png", "cal.txt"}, 1,
         "absent.png: cannot read: No such file or directory\n"},
        // Outputs that would replace the block or the image, also through a
        // link, or each other.
        {{"--gcps", "--size", "100x80", "-o", "cal.txt", "cal.txt"}, 1,
         "cal.txt: will not overwrite the block file\n"},
        {{"--world", "--size", "100x80", "-o", "link.wld", "cal.txt"}, 1,
         "link.wld: will not overwrite the block file\n"},
        {{"--points", "--image", "map.png", "-o", "map.png", "cal.txt"}, 1,
         "map.png: will not overwrite the map image\n"},
        {{"--world", "--size", "100x80", "-o", "m.prj", "cal.txt"}, 1,
         "m.prj: two outputs of this run would be the same file\n"},
        // A world file's .prj lies beside it: a stream has no "beside".
        {{"--world", "--size", "100x80", "-o", "/dev/stdout", "cal.txt"}, 2,
         "-o /dev/stdout: a world file goes with a .prj beside it, so -o must name a file, "
         "not a terminal, pipe or device\n"},
        {{"--world", "--size", "100x80", "-o", "/dev/null", "cal.txt"}, 2,
         "-o /dev/null: a world file goes with a .prj beside it, so -o must name a file, "
         "not a terminal, pipe or device\n"},
        // A VRT lists the bands of a PNG or JPEG image of the map's size.
        {{"--vrt", "--image", "map.gif", "--size", "100x80", "cal.txt"}, 1,
         "map.gif: a VRT lists the bands of its image, which blockexport reads from PNG and "
         "JPEG files only; for other images use --gcps with gdal_translate\n"},
        {{"--vrt", "--image", "map.png", "--size", "200x80", "cal.txt"}, 1,
         "map.png: the image is 100x80 pixels, not the 200x80 of --size\n"},
        {{"--gcps", "--size", "10x10", "-o", "no/such/folder/x.txt", "cal.txt"}, 1,
         "no/such/folder/x.txt: cannot create: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        run_options options = base;
        options.arguments = c.args;
        transcript run = run_blockexport(options);
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ("blockexport: " + c.message, run.error_output);
        EXPECT_EQ("", run.output);
        EXPECT_EQ(unchanged, run.files);  // no file added or changed
        EXPECT_EQ(base.links_before, run.links);
    }
}

TEST(BlockexportProgram, RefusesABlockWithBlockviewsWords)
{
    run_options base;
    base.files_before = {
        {"cal.txt", leaning_file},
        {"map.gif", "GIF89a"},
        {"cut.txt", std::string(leaning_file).substr(0, 200)},
        {"nan.txt", "C_X : [0, 1, 0],\nC_Y : [0, 1, 0],\n"
                    "C_Long : [9, NaN, 0],\nC_Lat : [49, -0.001, 0],\nA : 0.0,\n"},
        {"wild.txt", "C_X : [0, 0.01, 0],\nC_Y : [0, 0.01, 0],\n"
                     "C_Long : [0, 100, 0],\nC_Lat : [0, 100, 0],\nA : 0.0,\n"},
        {"flat.txt", "C_X : [0, 1, 0],\nC_Y : [0, 1, 0],\n"
                     "C_Long : [9, 0, 0],\nC_Lat : [49, -0.001, 0],\nA : 0.0,\n"},
    };
    const std::vector<std::vector<std::string>> inputs = {
        {"--size", "1000x1000", "cut.txt"},  {"--size", "1000x1000", "nan.txt"},
        {"--size", "1000x1000", "wild.txt"}, {"--size", "1000x1000", "flat.txt"},
        {"--size", "1000x1000", "absent.txt"}, {"--image", "map.gif", "cal.txt"},
    };
    for (const auto& args : inputs) {
        SCOPED_TRACE(joined(args));
        run_options view = base, export_ = base;
        view.arguments = args;
        export_.arguments = args;
        export_.arguments.insert(export_.arguments.begin(), "--gcps");
        transcript by_view = run_transcript(program_path("blockview"), "", view);
        transcript by_export = run_blockexport(export_);
        ASSERT_EQ(0u, by_view.error_output.rfind("blockview: ", 0));
        EXPECT_NE(0, by_view.status);
        EXPECT_EQ(by_view.status, by_export.status);
        EXPECT_EQ("blockexport: " + by_view.error_output.substr(11), by_export.error_output);
    }
}

TEST(BlockexportProgram, HelpAndVersion)
{
    run_options options;
    options.arguments = {"--help"};
    transcript help = run_blockexport(options);
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.output.rfind("Usage: blockexport [OPTION]... BLOCKFILE\n", 0));
    for (const char* option : {"--image", "--size", "--world", "--vrt", "--points", "--gcps",
                               "--grid", "--output", "--version"})
        EXPECT_NE(std::string::npos, help.output.find(option)) << option;
    options.arguments = {"--version"};
    transcript version = run_blockexport(options);
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(std::string("blockexport (Velorin map calibrators) 1.5\n"), version.output);
}

TEST(BlockexportProgram, WorldFileTakesTheCoefficientsAsTheyAre)
{
    const std::string prj = std::string(wgs84_wkt) + "\n";
    EXPECT_EQ(0u, prj.rfind("GEOGCS[\"WGS 84\",", 0));
    EXPECT_NE(std::string::npos, prj.find("AUTHORITY[\"EPSG\",\"4326\"]]\n"));

    run_options options;
    options.files_before = {{"cal.txt", leaning_file}, {"map.png", png_header(100, 80)}};
    options.arguments = {"--size", "100x100", "-o", "out.wld", "cal.txt"};
    transcript run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ("", run.output + run.error_output);
    EXPECT_EQ(leaning_world_file, run.files["out.wld"]);
    EXPECT_EQ(prj, run.files["out.prj"]);

    // Named after the image: the extension's first and last letter and w.
    options.arguments = {"--world", "--image", "map.png", "cal.txt"};
    run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ(leaning_world_file, run.files["map.pgw"]);
    EXPECT_EQ(prj, run.files["map.prj"]);
    EXPECT_EQ(4u, run.files.size());

    // A link named as the output keeps pointing where it did.
    options.files_before["real.wld"] = "old";
    options.links_before = {{"link.wld", "real.wld"}};
    options.arguments = {"--size", "100x100", "-o", "link.wld", "cal.txt"};
    run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ(options.links_before, run.links);
    EXPECT_EQ(leaning_world_file, run.files["real.wld"]);
    EXPECT_EQ(prj, run.files["link.prj"]);
}

TEST(BlockexportProgram, AFailedWriteLeavesEveryFileAsItWas)
{
    // The world file (48 bytes) is larger than the files this run may write.
    run_options options;
    options.files_before = {{"cal.txt", leaning_file}, {"map.wld", "old"}, {"map.prj", "old"}};
    options.arguments = {"--size", "100x100", "-o", "map.wld", "cal.txt"};
    options.file_size_limit = 40;
    transcript run = run_blockexport(options);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("blockexport: map.wld: cannot write: File too large\n", run.error_output);
    EXPECT_EQ(options.files_before, run.files);  // no temporary file left either

    // Now the world file fits and its .prj does not: neither is replaced.
    options.file_size_limit = 100;
    run = run_blockexport(options);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("blockexport: map.prj: cannot write: File too large\n", run.error_output);
    EXPECT_EQ(options.files_before, run.files);
}

TEST(BlockexportProgram, ControlPointsInEachFormat)
{
    // 1024 x 512 pixels, 2 x 2 points: the corners, GDAL pixel 0 and 1024,
    // line 0 and 512, at model X -0.5 and 1023.5, Y -0.5 and 511.5:
    // lon 9 - 0.5 / 1024 = 8.99951171875 and 9 + 1023.5 / 1024 = 9.99951171875,
    // lat 49 + 0.5 / 1024 = 49.00048828125 and 49 - 511.5 / 1024 = 48.50048828125.
    run_options options;
    options.files_before = {{"cal.txt", block_text(binary_block())},
                            {"map.png", png_header(1024, 512)}};
    options.arguments = {"--gcps", "--grid", "2", "--size", "1024x512", "cal.txt"};
    transcript run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ("-gcp 0 0 8.99951171875 49.00048828125\n"
              "-gcp 1024 0 9.99951171875 49.00048828125\n"
              "-gcp 0 512 8.99951171875 48.50048828125\n"
              "-gcp 1024 512 9.99951171875 48.50048828125\n",
              run.output);
    EXPECT_EQ(options.files_before, run.files);

    options.arguments = {"--grid=2", "--image", "map.png", "--points", "cal.txt"};
    run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ("#CRS: " + std::string(wgs84_wkt) + "\n" +
                  "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n"
                  "8.99951171875,49.00048828125,0,0,1,0,0,0\n"
                  "9.99951171875,49.00048828125,1024,0,1,0,0,0\n"
                  "8.99951171875,48.50048828125,0,-512,1,0,0,0\n"
                  "9.99951171875,48.50048828125,1024,-512,1,0,0,0\n",
              run.files["map.png.points"]);

    options.arguments = {"--grid", "2", "--image", "map.png", "-o", "map.vrt", "cal.txt"};
    run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ("<VRTDataset rasterXSize=\"1024\" rasterYSize=\"512\">\n"
              "  <GCPList Projection=\"EPSG:4326\" dataAxisToSRSAxisMapping=\"2,1\">\n"
              "    <GCP Id=\"1\" Pixel=\"0\" Line=\"0\" X=\"8.99951171875\" Y=\"49.00048828125\"/>\n"
              "    <GCP Id=\"2\" Pixel=\"1024\" Line=\"0\" X=\"9.99951171875\" Y=\"49.00048828125\"/>\n"
              "    <GCP Id=\"3\" Pixel=\"0\" Line=\"512\" X=\"8.99951171875\" Y=\"48.50048828125\"/>\n"
              "    <GCP Id=\"4\" Pixel=\"1024\" Line=\"512\" X=\"9.99951171875\" Y=\"48.50048828125\"/>\n"
              "  </GCPList>\n"
              "  <VRTRasterBand dataType=\"Byte\" band=\"1\">\n"
              "    <ColorInterp>Gray</ColorInterp>\n"
              "    <SimpleSource>\n"
              "      <SourceFilename relativeToVRT=\"1\">map.png</SourceFilename>\n"
              "      <SourceBand>1</SourceBand>\n"
              "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"1024\" ySize=\"512\"/>\n"
              "      <DstRect xOff=\"0\" yOff=\"0\" xSize=\"1024\" ySize=\"512\"/>\n"
              "    </SimpleSource>\n"
              "  </VRTRasterBand>\n"
              "</VRTDataset>\n",
              run.files["map.vrt"]);

    // The default grid: 25 x 25 points.
    options.arguments = {"--gcps", "--size", "1024x512", "cal.txt"};
    run = run_blockexport(options);
    ASSERT_EQ(0, run.status) << run.error_output;
    EXPECT_EQ(625, std::count(run.output.begin(), run.output.end(), '\n'));
}

TEST(BlockexportProgram, VrtReferencesTheImageFromItsOwnFolder)
{
    scratch_folder folder;
    folder.write("cal.txt", leaning_file);
    folder.write("scans/map.png", png_header(100, 80));
    folder.write("scans/a&b.png", png_header(100, 80));
    folder.write("deep/er/keep", "");
    std::filesystem::create_symlink("deep/er", folder.path("linked"));
    // A VRT written through a link lies where the link leads; GDAL opens
    // the link and takes names from the folder of the file it reaches.
    folder.write("d/scan.png", png_header(100, 80));
    std::filesystem::create_symlink("d/out.vrt", folder.path("link.vrt"));
    std::filesystem::create_symlink("../link.vrt", folder.path("deep/uplink.vrt"));
    const struct {
        std::string image, vrt, reference;
    } cases[] = {
        {"scans/map.png", "scans/map.vrt", "map.png"},
        {"scans/map.png", "map.vrt", "scans/map.png"},
        {"scans/map.png", "deep/map.vrt", "../scans/map.png"},
        // The link's folder is two levels down: ".." climbs from deep/er.
        {"scans/map.png", "linked/map.vrt", "../../scans/map.png"},
        {folder.path("scans/map.png"), "deep/map.vrt", "../scans/map.png"},
        {"scans/a&b.png", "a.vrt", "scans/a&amp;b.png"},
        {"d/scan.png", "link.vrt", "scan.png"},
        {"scans/map.png", "deep/uplink.vrt", "../scans/map.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image + " " + c.vrt);
        command_run run = run_command(folder.folder, program_path("blockexport"),
                                      {"--image", c.image, "-o", c.vrt, "cal.txt"});
        ASSERT_EQ(0, run.status) << run.error_output;
        EXPECT_NE(std::string::npos,
                  read_file(folder.path(c.vrt))
                      .find("<SourceFilename relativeToVRT=\"1\">" + c.reference +
                            "</SourceFilename>"));
    }
}

TEST(BlockexportProgram, NamesAVrtCannotHoldAreRefused)
{
    // XML holds UTF-8 text only: a Latin-1 name (as an older system wrote
    // it) cannot be written into a VRT without naming another file.
    run_options options;
    options.files_before = {{"cal.txt", leaning_file}, {"sc\xe4n.png", png_header(100, 80)}};
    options.arguments = {"--vrt", "--image", "sc\xe4n.png", "cal.txt"};
    transcript run = run_blockexport(options);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("blockexport: sc\xe4n.png: the name is not UTF-8 text and cannot be written into "
              "the VRT (an XML file); rename the image or the folders on the way to it\n",
              run.error_output);
    EXPECT_EQ(options.files_before, run.files);
}

// Every message is one line whatever the names hold: a line end, an escape
// sequence that would reach the terminal.
TEST(BlockexportProgram, MessagesAreOneLineOfText)
{
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--x\ny"}, 2, "unknown option '--x\\x0Ay' (see blockexport --help)"},
        {{"--gcps", "--size", "10x10", "m\x1b[2Jap.txt"}, 1,
         "m\\x1B[2Jap.txt: cannot read: No such file or directory"},
        {{"--gcps", "--image", "a\rb.png", "cal.txt"}, 1,
         "a\\x0Db.png: cannot read: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        run_options options;
        options.files_before = {{"cal.txt", leaning_file}};
        options.arguments = c.args;
        transcript run = run_blockexport(options);
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ("blockexport: " + c.message + "\n", run.error_output);
    }
}

// Standard output that cannot take the text: full, closed, or a pipe whose
// reader has gone (where blockexport once ended by SIGPIPE). Each is
// status 1 and one line, for --help and --version too.
TEST(BlockexportProgram, FailedStandardOutputIsStatusOneAndOneLine)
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
        {"--gcps", "--grid", "100", "--size", "1000x800", "cal.txt"},
        {"--help"},
        {"--version"},
    };
    for (const auto& t : targets) {
        for (const auto& arguments : commands) {
            SCOPED_TRACE(std::string(t.reason) + " " + joined(arguments));
            run_options options;
            options.files_before = {{"cal.txt", leaning_file}};
            options.output = t.target;
            options.arguments = arguments;
            transcript run = run_blockexport(options);
            EXPECT_EQ(1, run.status);
            EXPECT_EQ("blockexport: standard output: cannot write: " + std::string(t.reason) +
                          "\n",
                      run.error_output);
        }
    }
}

// -o /dev/stdout when standard output is a pipe: every tool writes there
// straight (the link leads to "pipe:[...]", which is no file name).
TEST(BlockexportProgram, EveryToolWritesToStandardOutputByItsName)
{
    // Five points of an affine sheet: lat = 49.1 - Y / 1000,
    // lon = 8.9 + X / 1000.
    const std::string points = "49.1 8.9 0 0\n49.1 9.9 1000 0\n48.1 8.9 0 1000\n"
                               "48.1 9.9 1000 1000\n48.6 9.4 500 500\n";
    run_options options;
    options.files_before = {
        {"cal.txt", leaning_file}, {"example.txt", affine_example_file}, {"points.txt", points}};
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::string begins;
    } cases[] = {
        {"blockexport", {"--points", "--grid", "2", "--size", "10x10", "-o", "/dev/stdout",
                         "cal.txt"}, "#CRS: GEOGCS[\"WGS 84\""},
        {"blockview", {"--size", "10x10", "-o", "/dev/stdout", "example.txt"}, "<?xml version"},
        {"lsqcal", {"-o", "/dev/stdout", "points.txt"},
         "                      C_X         : ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + std::string(" ") + joined(c.args));
        options.arguments = c.args;
        transcript run = run_transcript(program_path(c.program), "", options);
        EXPECT_EQ("", run.error_output);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(0u, run.output.rfind(c.begins, 0)) << run.output.substr(0, 80);
        EXPECT_EQ(options.files_before, run.files);
    }
}

// The tool frame holds every tool to the same manners: a refused option
// with a line end in it is one line, and so is --help that cannot be
// written (status 1).
TEST(BlockexportProgram, EveryToolRefusesInOneLine)
{
    for (const char* program : {"blockexport", "blockview", "lsqcal"}) {
        SCOPED_TRACE(program);
        const std::string name = program;
        run_options options;
        options.arguments = {"--x\ny"};
        transcript run = run_transcript(program_path(program), "", options);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(name + ": unknown option '--x\\x0Ay' (see " + name + " --help)\n",
                  run.error_output);
        options.arguments = {"--help"};
        options.output = output_target::full;
        run = run_transcript(program_path(program), "", options);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(name + ": standard output: cannot write: No space left on device\n",
                  run.error_output);
    }
}

}  // namespace

}  // namespace velorin
