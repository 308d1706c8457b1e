// ed50conv --records as a user runs it: data in, data out, the failures on
// standard error, the status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "answer_lines.h"
#include "ed50.h"
#include "transcript.h"

namespace velorin {

namespace {

// The worked positions: ED50 52, 10; 48 8', 11 35'; 40, -3, and their WGS84
// values with six decimals.
const std::string a_lat = "51.999263", a_lon = "9.998852";
// ED50 48 8', 11 35' converts to this WGS84 position.
const std::string b_lat = "48.132498", b_lon = "11.582294";
// ED50 40, -3 converts to this WGS84 position.
const std::string c_lat = "39.998793", c_lon = "-3.001351";

// One run of ed50conv --records, compared exactly on standard output, standard error and exit
// status.
struct records_case {
    const char* name;
    std::vector<std::string> arguments;  // after --records
    std::string input;
    std::string output;
    std::string errors;
    int status;
    // File names mapped to their contents, given to the run as files_before so that file arguments
    // can be read.
    std::map<std::string, std::string> files = {};
};

// The cases use EXPECT rather than ASSERT, so every case runs even after one has failed.
void run_cases(const std::vector<records_case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_options options;
        options.arguments = {"--records"};
        // The case's own arguments follow --records, which is always first.
        options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
        options.files_before = c.files;
        transcript run = run_transcript(program_path("ed50conv"), c.input, options);
        EXPECT_EQ(c.output, run.output);
        EXPECT_EQ(c.errors, run.error_output);
        EXPECT_EQ(c.status, run.status);
    }
}

TEST(Ed50convRecords, FieldsSeparatorsAndLineEnds)
{
    // The cases show that only the two angle fields are rewritten; every other byte stays,
    // including quotes, blanks, separators, line ends and a byte order mark. A header is chosen by
    // naming latitude and longitude columns in any order. --fields counts from 1 with the latitude
    // first, so --fields=3,1 reads "10,x,52" as latitude 52 and longitude 10.
    run_cases({
        {"CSV with a header that chooses the fields, ids and quotes kept, CR LF",
         {},
         "id,name,lat,lon\r\nP1,Brunswick,52,10\r\nP2,\"Munich, centre\",48:8,11:35\r\n",
         "id,name,lat,lon\r\nP1,Brunswick," + a_lat + "," + a_lon + "\r\nP2,\"Munich, centre\","
             + b_lat + "," + b_lon + "\r\n",
         "", 0},
        {"semicolons, decimal commas, the longitude first by the header",
         {},
         "LON;Latitude;id\n10,0;52,0;a\n-3;40;b\n",
         "LON;Latitude;id\n" + a_lon + ";" + a_lat + ";a\n" + c_lon + ";" + c_lat + ";b\n", "", 0},
        {"tabs, the fields named by number",
         {"--fields=2,3"},
         "x\t52\t10\ty\nz\t40\t-3\t\n",
         "x\t" + a_lat + "\t" + a_lon + "\ty\nz\t" + c_lat + "\t" + c_lon + "\t\n", "", 0},
        {"--fields names the longitude before the latitude",
         {"--fields=3,1"},
         "10,x,52\n",
         a_lon + ",x," + a_lat + "\n", "", 0},
        {"blanks, their runs kept",
         {},
         "  52   10  P1\n40 -3\n",
         "  " + a_lat + "   " + a_lon + "  P1\n" + c_lat + " " + c_lon + "\n", "", 0},
        {"blanks and quotes around a CSV field stay",
         {"--fields=2,3"},
         "P, 52 ,\" 10 \"\n",
         "P, " + a_lat + " ,\" " + a_lon + " \"\n", "", 0},
        {"degrees, minutes and seconds with marks or colons, hemisphere letters",
         {},
         "48\xc2\xb0" "8'0\"N,11\xc2\xb0" "35'E\n48:08:00,11:35:00\n40N,3W\nN 40,W 3\n",
         "48.132498,11.582294\n48.132498,11.582294\n" + c_lat + "," + c_lon + "\n" + c_lat + ","
             + c_lon + "\n",
         "", 0},
        {"empty lines, blank lines and comments pass; a last line gets its line end",
         {},
         "# ED50\n\n52,10\n   \n40,-3",
         "# ED50\n\n" + a_lat + "," + a_lon + "\n   \n" + c_lat + "," + c_lon + "\n", "", 0},
        {"a last line without its end in a CR LF file gets CR LF",
         {},
         "52,10\r\n40,-3",
         a_lat + "," + a_lon + "\r\n" + c_lat + "," + c_lon + "\r\n", "", 0},
        {"--header passes the first line of every file, whatever it names",
         {"--header", "--fields=2,3", "-", "a.csv"},
         "Punkt;Breite;L\xc3\xa4nge\nA1;52,0;10,0\n",
         "Punkt;Breite;L\xc3\xa4nge\nA1;" + a_lat + ";" + a_lon + "\nid,north,east\nB1," + c_lat
             + "," + c_lon + "\n",
         "", 0,
         {{"a.csv", "id,north,east\nB1,40,-3\n"}}},
        {"a header that names no latitude is a record without --header",
         {"--fields=2,3"},
         "Punkt;Breite;L\xc3\xa4nge\n",
         "Punkt;*;*\n",
         "ed50conv: standard input:1: latitude 'Breite' is not an angle; longitude 'L\xc3\xa4nge' "
         "is not an angle\ned50conv: 1 of 1 records failed\n",
         1},
        {"a spreadsheet's byte order mark stays, before a header it does not hide",
         {},
         "\xef\xbb\xbflat;lon\r\n52;10\r\n",
         "\xef\xbb\xbflat;lon\r\n" + a_lat + ";" + a_lon + "\r\n", "", 0},
        {"more decimals on request",
         {"--decimals=9"},
         "52,10\n",
         "51.999263164,9.998851536\n", "", 0},
        {"twelve decimals",
         {"--decimals=12"},
         "52,10\n",
         "51.999263163889,9.998851536111\n", "", 0},
        {"no input, no output",
         {},
         "",
         "", "", 0},
    });
}

TEST(Ed50convRecords, FailuresAreMarkedNamedAndCounted)
{
    // 70000 bytes is above the 65535-byte line limit named in the expected message.
    std::string long_line(70000, '1');
    // A failed record still gets an output line, with * for each field or a lone * for an overlong
    // line, so output lines stay aligned with input lines. The header line is not a record, so the
    // first case fails 8 of 10 records (P2 to P9). Any failure makes the status 1. The 300000-byte
    // lines exceed the input buffer, including a last line with no line end.
    run_cases({
        {"unreadable and refused fields; the lines never shift",
         {},
         "id,lat,lon\nP1,52,10\nP2,48.1x,10\nP3,48;,10\nP4,52,190\nP5,91S,10\nP6,48:60,10\n"
         "P7,52E,10\nP8,,10\nP9\nP10,40,-3\n",
         "id,lat,lon\nP1," + a_lat + "," + a_lon + "\nP2,*,*\nP3,*,*\nP4,*,*\nP5,*,*\nP6,*,*\n"
             "P7,*,*\nP8,*,*\nP9,*,*\nP10," + c_lat + "," + c_lon + "\n",
         "ed50conv: standard input:3: latitude '48.1x' is not an angle\n"
         "ed50conv: standard input:4: latitude '48;' is not an angle\n"
         "ed50conv: standard input:5: longitude '190' lies outside -180..180\n"
         "ed50conv: standard input:6: latitude '91S' lies outside -90..90\n"
         "ed50conv: standard input:7: latitude '48:60' has minutes or seconds of 60 or more\n"
         "ed50conv: standard input:8: latitude '52E' has the hemisphere letter of a longitude\n"
         "ed50conv: standard input:9: latitude field 2 is empty\n"
         "ed50conv: standard input:10: latitude field 2 is missing (the record has 1); "
         "longitude field 3 is missing (the record has 1)\n"
         "ed50conv: 8 of 10 records failed\n",
         1},
        {"a line too long is refused with its number, the next one converted",
         {},
         "52,10\n" + long_line + "\n40,-3\n",
         a_lat + "," + a_lon + "\n*\n" + c_lat + "," + c_lon + "\n",
         "ed50conv: standard input:2: the line is longer than 65535 bytes\n"
         "ed50conv: 1 of 3 records failed\n",
         1},
        {"a line longer than the input buffer, the last one without its end",
         {},
         "52,10\r\n" + std::string(300000, '2') + "\r\n40,-3\r\n" + std::string(300000, ','),
         a_lat + "," + a_lon + "\r\n*\r\n" + c_lat + "," + c_lon + "\r\n*\r\n",
         "ed50conv: standard input:2: the line is longer than 65535 bytes\n"
         "ed50conv: standard input:4: the line is longer than 65535 bytes\n"
         "ed50conv: 2 of 4 records failed\n",
         1},
        {"a position that converts beyond 90 is no position",
         {},
         "90,180\n",
         "*,*\n",
         "ed50conv: standard input:1: the position converts to latitude 90.036908, longitude "
         "272.867345, beyond 90 or 180\n"
         "ed50conv: 1 of 1 records failed\n",
         1},
    });
}

TEST(Ed50convRecords, FilesAndCommandLine)
{
    // Each file restarts its line numbers and its header detection. A missing file is reported,
    // the rest are still converted, and the run ends with status 1.
    run_cases({
        {"files one after the other, each with its own header and line numbers; a missing one "
         "is named and the others converted",
         {"a.csv", "missing.csv", "b.txt"},
         "",
         "lon,lat\n" + a_lon + "," + a_lat + "\n" + c_lat + " " + c_lon + "\n* *\n",
         "ed50conv: cannot open missing.csv: No such file or directory\n"
         "ed50conv: b.txt:2: latitude 'x' is not an angle; longitude field 2 is missing (the record "
         "has 1)\n"
         "ed50conv: 1 of 3 records failed\n",
         1,
         {{"a.csv", "lon,lat\n10,52\n"}, {"b.txt", "40 -3\nx\n"}}},
        {"- is standard input",
         {"a.csv", "-"},
         "40,-3\n",
         a_lat + "," + a_lon + "\n" + c_lat + "," + c_lon + "\n", "", 0,
         {{"a.csv", "52,10\n"}}},
    });
    const char* usage = "; use: ed50conv --records [--header] [--fields=LAT,LON] [--decimals=N] "
                        "[FILE...]\n";
    const std::string fields = std::string("ed50conv: --fields takes two different field numbers "
                                           "from 1 to 1000, latitude first (--fields=3,4)")
                               + usage;
    const std::string decimals = std::string("ed50conv: --decimals takes a number from 6 to 12") + usage;
    // Usage errors end with status 2 before any output, even when there is input to read. After
    // "--", "--decimals=7" is a file name, so opening it fails with status 1 and, with no records
    // read, no count line is printed.
    run_cases({
        {"field 0", {"--fields=0,1"}, "52,10\n", "", fields, 2},
        {"the same field twice", {"--fields=2,2"}, "52,10\n", "", fields, 2},
        {"one field", {"--fields=2"}, "52,10\n", "", fields, 2},
        {"too few decimals", {"--decimals=5"}, "52,10\n", "", decimals, 2},
        {"too many decimals", {"--decimals=13"}, "52,10\n", "", decimals, 2},
        {"an unknown option", {"--head"}, "52,10\n", "",
         std::string("ed50conv: unexpected option '--head'") + usage, 2},
        {"options after --", {"--", "--decimals=7"}, "",
         "", "ed50conv: cannot open --decimals=7: No such file or directory\n", 1},
    });
}

// Only checks that the usage and example lines appear somewhere in the help text, not the whole
// text.
TEST(Ed50convRecords, HelpNamesTheRecordMode)
{
    run_options options;
    options.arguments = {"--help"};
    transcript run = run_transcript(program_path("ed50conv"), "", options);
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos,
              run.output.find("Usage: ed50conv [--help | --version]\n"
                              "       ed50conv --records [--header] [--fields=LAT,LON] [--decimals=N] "
                              "[FILE...]\n"));
    EXPECT_NE(std::string::npos, run.output.find("ed50conv --records points.csv > points-wgs84.csv\n"));
}

// ------------------------------------------------ against the dialogue road

// The decimal degrees of the dialogue's answers, "lat,lon" per answer.
std::vector<std::string> dialogue_answers(const std::string& output)
{
    // Each answer reads "WGS84-Position is LAT (...), LON (". The latitude ends at the next blank,
    // and the longitude starts after "), ", giving for example "48.132498,11.582294".
    std::vector<std::string> answers;
    const std::string opening = "WGS84-Position is ";
    // The search resumes one byte past the last match, so each answer is taken once.
    for (std::size_t at = output.find(opening); at != std::string::npos;
         at = output.find(opening, at + 1)) {
        std::size_t lat = at + opening.size();
        std::size_t lat_end = output.find(' ', lat);
        std::size_t lon = output.find("), ", lat_end) + 3;
        std::size_t lon_end = output.find(' ', lon);
        answers.push_back(output.substr(lat, lat_end - lat) + ","
                          + output.substr(lon, lon_end - lon));
    }
    return answers;
}

// One angle in both notations: as the dialogue takes it, and as a record's
// field. Decimal degrees with 0 to 9 decimals, or whole degrees, minutes
// and seconds (with colons, with marks or with a hemisphere letter).
void random_angle(std::mt19937_64& random, double limit, bool latitude, std::string& typed,
                  std::string& field)
{
    // A quarter of the angles are decimal degrees, typed identically in both forms. The rest are
    // whole degrees with random minutes and seconds to hundredths: typed as "D M S.ss" for the
    // dialogue and written in one of three field notations.
    char text[96];
    std::uniform_real_distribution<double> within(-limit, limit);
    double value = within(random);
    switch (random() % 4) {
    case 0: {
        int decimals = static_cast<int>(random() % 10);
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        typed = field = text;
        return;
    }
    default: {
        bool negative = value < 0;
        // The fraction of the random value is dropped; minutes and seconds are drawn independently
        // of it.
        int degrees = static_cast<int>(std::fabs(value));
        int minutes = static_cast<int>(random() % 60);
        int centiseconds = static_cast<int>(random() % 6000);
        // At the limit degree any minutes or seconds would carry the angle past 90 or 180, so both
        // become zero.
        if (degrees == static_cast<int>(limit))
            minutes = centiseconds = 0;
        // The record reader gives -0.5 for "-0:30", so a negative angle under one degree would
        // differ between the two readers.
        if (degrees == 0)
            negative = false;  // the dialogue reads "-0 30" as +0.5
        std::snprintf(text, sizeof text, "%s%d %d %d.%02d", negative ? "-" : "", degrees, minutes,
                      centiseconds / 100, centiseconds % 100);
        typed = text;
        switch (random() % 3) {
        case 0:
            std::snprintf(text, sizeof text, "%s%d:%d:%d.%02d", negative ? "-" : "", degrees,
                          minutes, centiseconds / 100, centiseconds % 100);
            break;
        case 1:
            // The sign is carried only by the hemisphere letter here. For example, -3 5 7.25 as a
            // longitude becomes 3°5'7.25"W.
            std::snprintf(text, sizeof text, "%d\xc2\xb0%d'%d.%02d\"%c", degrees, minutes,
                          centiseconds / 100, centiseconds % 100,
                          latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E'));
            break;
        default:
            // Zero-padded to two digits per part, for example "-03:05:07.25".
            std::snprintf(text, sizeof text, "%s%02d:%02d:%02d.%02d", negative ? "-" : "",
                          degrees, minutes, centiseconds / 100, centiseconds % 100);
            break;
        }
        field = text;
    }
    }
}

// The same positions through both roads give the same digits: the
// dialogue's answers against the record mode's fields. Positions from the
// whole globe; those whose WGS84 position lies beyond 90 or 180 must be
// failed records instead.
TEST(Ed50convRecords, SameDigitsAsTheDialogue)
{
    // A fixed seed makes every run draw the same positions.
    std::mt19937_64 random(1950);
    const long count = scaled(40000);
    std::string typed_lines;
    std::string records;
    std::vector<bool> beyond;
    for (long i = 0; i < count; ++i) {
        std::string typed_lat, field_lat, typed_lon, field_lon;
        // Mostly Europe, where the equations are meant to hold; then the globe.
        bool europe = random() % 4 != 0;
        random_angle(random, europe ? 71.0 : 90.0, true, typed_lat, field_lat);
        random_angle(random, europe ? 30.0 : 180.0, false, typed_lon, field_lon);
        // The dialogue takes the latitude and the longitude on separate lines, one pair per
        // position.
        typed_lines += typed_lat + "\n" + typed_lon + "\n";
        // The id in field 1 lets each output line be matched to its position below.
        records += "P" + std::to_string(i) + "," + field_lat + "," + field_lon + "\n";
    }
    transcript dialogue = run_transcript(program_path("ed50conv"), typed_lines + "E\n");
    ASSERT_EQ(0, dialogue.status);
    std::vector<std::string> answers = dialogue_answers(dialogue.output);
    // A count short of the number of positions means the dialogue refused some line, and the
    // answers could no longer be matched by index.
    ASSERT_EQ(static_cast<std::size_t>(count), answers.size()) << "the dialogue refused a line";

    run_options options;
    // Field 1 holds the id, so the angles are fields 2 and 3.
    options.arguments = {"--records", "--fields=2,3"};
    transcript record_run = run_transcript(program_path("ed50conv"), records, options);
    std::size_t at = 0;
    long failed = 0;
    for (long i = 0; i < count; ++i) {
        std::size_t end = record_run.output.find('\n', at);
        ASSERT_NE(std::string::npos, end);
        std::string line = record_run.output.substr(at, end - at);
        at = end + 1;
        std::string id = "P" + std::to_string(i) + ",";
        // Each output line must start with its own id, so no record was dropped or reordered.
        ASSERT_EQ(id, line.substr(0, id.size()));
        std::string converted = line.substr(id.size());
        // Whether the dialogue's answer lies beyond 90 or 180, from its digits.
        double lat = 0, lon = 0;
        ASSERT_EQ(2, std::sscanf(answers[i].c_str(), "%lf,%lf", &lat, &lon));
        // The dialogue prints six decimals, so 90.0000005 is half a unit of the last digit.
        // Answers printed at 90.000001 or beyond must be failed records. Answers within half a
        // unit of either limit are not compared, since the rounded digits cannot tell which side
        // of the limit the value lies on.
        if (std::fabs(lat) > 90.0000005 || std::fabs(lon) > 180.0000005) {
            EXPECT_EQ("*,*", converted) << "position " << i;
            ++failed;
        } else if (std::fabs(lat) < 89.9999995 && std::fabs(lon) < 179.9999995) {
            ASSERT_EQ(answers[i], converted) << "position " << i;
        }
    }
    // The status is 1 exactly when at least one record failed, otherwise 0.
    EXPECT_EQ(failed > 0 ? 1 : 0, record_run.status);
    // More than half of the positions must convert, so the comparison cannot pass with nearly
    // every record failed.
    EXPECT_GT(count - failed, count / 2);
}

}  // namespace

}  // namespace velorin
