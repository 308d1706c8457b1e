// Reading point lists: the angle and pixel notations of the suite's form,
// the QGIS point file, and the CRS check.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "point_list.h"
#include "wgs84_crs.h"

namespace velorin {

namespace {

// Each row pairs a text and its kind of angle with the degrees parse_angle must give. The rows
// cover plain decimals, degrees:minutes[:seconds], and hemisphere letters in either case. For
// example, "9:15:30.5" is 9 + 15/60 + 30.5/3600 degrees. The limits are accepted exactly: 90 for a
// latitude, 180W for a longitude.
TEST(LsqcalAngle, AcceptedNotations)
{
    const struct {
        const char* text;
        angle_kind kind;
        double degrees;
    } cases[] = {
        {"47.5", angle_kind::latitude, 47.5},
        {"-9.25", angle_kind::longitude, -9.25},
        {"+47", angle_kind::latitude, 47.0},
        {".5", angle_kind::latitude, 0.5},
        {"47.", angle_kind::latitude, 47.0},
        {"47:30:00", angle_kind::latitude, 47.5},
        {"47:30", angle_kind::latitude, 47.5},
        {"47:30.5", angle_kind::latitude, 47.0 + 30.5 / 60},
        {"9:15:30.5", angle_kind::longitude, 9.0 + 15.0 / 60 + 30.5 / 3600},
        {"-0:30", angle_kind::latitude, -0.5},  // the sign is kept on a zero degree
        {"47.5N", angle_kind::latitude, 47.5},
        {"47.5s", angle_kind::latitude, -47.5},
        {"9:15:00W", angle_kind::longitude, -9.25},
        {"9.25e", angle_kind::longitude, 9.25},
        {"90", angle_kind::latitude, 90.0},
        {"180W", angle_kind::longitude, -180.0},
    };
    for (const auto& c : cases) {
        // All rows share one pair of assertions, so the trace puts the failing text into any
        // failure message.
        SCOPED_TRACE(c.text);
        // 999 is a value no row expects, so a parse that reports success without writing its
        // result fails the comparison.
        double degrees = 999;
        std::string error;
        // The error text is streamed only to show why an expected success failed.
        EXPECT_TRUE(parse_angle(c.text, c.kind, degrees, error)) << error;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, since the test's own sum, such as
        // 47 + 30.5/60, may round differently from the parser's.
        EXPECT_DOUBLE_EQ(c.degrees, degrees);
    }
}

// Each text must give false and exactly its message. Exponent notation, a decimal comma, an
// overflowing "1e999", a bare letter and the empty text all share the generic message. Its
// examples follow angle_kind: 47.5 for a latitude, 9.25 for a longitude, as the empty longitude
// row shows.
TEST(LsqcalAngle, RefusedNotationsSayWhy)
{
    const struct {
        const char* text;
        angle_kind kind;
        const char* error;
    } cases[] = {
        {"47:60", angle_kind::latitude, "minutes must be below 60"},
        {"47:30:60", angle_kind::latitude, "seconds must be below 60"},
        {"47.5:30", angle_kind::latitude, "degrees before a colon must be whole"},
        {"47:30.5:10", angle_kind::latitude, "minutes before a colon must be whole"},
        {"47:30:10:5", angle_kind::latitude, "more than degrees, minutes and seconds"},
        {"-47.5S", angle_kind::latitude, "a sign and a hemisphere letter together"},
        {"47.5E", angle_kind::latitude, "E is a longitude's letter; a latitude takes N or S"},
        {"9.25N", angle_kind::longitude, "N is a latitude's letter; a longitude takes E or W"},
        {"90.000001", angle_kind::latitude, "beyond 90 degrees"},
        {"-180:00:01", angle_kind::longitude, "beyond 180 degrees"},
        {"4.75e1", angle_kind::latitude, "not an angle (use 47.5, 47:30:00 or 47.5N)"},
        {"47,5", angle_kind::latitude, "not an angle (use 47.5, 47:30:00 or 47.5N)"},
        {"", angle_kind::longitude, "not an angle (use 9.25, 9:15:00 or 9.25E)"},
        {"47X", angle_kind::latitude, "not an angle (use 47.5, 47:30:00 or 47.5N)"},
        {"N", angle_kind::latitude, "not an angle (use 47.5, 47:30:00 or 47.5N)"},
        {"1e999", angle_kind::latitude, "not an angle (use 47.5, 47:30:00 or 47.5N)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double degrees = 999;
        std::string error;
        EXPECT_FALSE(parse_angle(c.text, c.kind, degrees, error));
        EXPECT_EQ(c.error, error);
        // A refusal must leave degrees at its 999, so the parser writes its result only on
        // success.
        EXPECT_EQ(999, degrees);
    }
}

// 2147483647, the signed 32-bit maximum, is accepted and one more gets its own range message. An
// exponent, trailing letters, empty text, a bare sign, hex and "nan" all share the generic
// message.
TEST(LsqcalPixel, WholeOrDecimalWithinThe32BitRange)
{
    double value = 0;
    std::string error;
    EXPECT_TRUE(parse_pixel("1234.5", value, error));
    EXPECT_EQ(1234.5, value);
    EXPECT_TRUE(parse_pixel("-2", value, error));
    EXPECT_EQ(-2, value);
    EXPECT_TRUE(parse_pixel("2147483647", value, error));
    // error is reused across calls, so each refusal must write the generic message itself.
    for (const char* bad : {"1e3", "12abc", "", "-", "0x10", "nan"}) {
        EXPECT_FALSE(parse_pixel(bad, value, error)) << bad;
        EXPECT_EQ("not a pixel coordinate (use 1234 or 1234.5)", error) << bad;
    }
    EXPECT_FALSE(parse_pixel("2147483648", value, error));
    EXPECT_EQ("beyond the 32-bit pixel range", error);
}

// The suite's form: blanks or commas, comments, blank lines, CR LF; every
// bad line is named, not only the first.
TEST(LsqcalPointList, SuiteFormAndItsBadLines)
{
    // list and errors are reused by every call below. The whole-vector comparisons hold only if
    // each call starts errors afresh.
    point_list list;
    std::vector<std::string> errors;
    const std::string good = "# sheet 4711\r\n"
                             "\r\n"
                             "47:30:00N 9:15:00W 100 200   # first\r\n"
                             "47.25,-9.5 , 300.5,400\r\n"
                             "\t-0.5\t0.25E\t-2\t0\r\n";
    // The message is evaluated only on failure; at(0) throws rather than reading past the end if a
    // failure left errors empty.
    ASSERT_TRUE(read_point_list(good, "a.txt", list, errors)) << errors.at(0);
    // Lines of four plain fields are taken as the suite's form, not QGIS.
    EXPECT_EQ(point_format::suite, list.format);
    ASSERT_EQ(3u, list.points.size());
    const point_reading& p = list.points[0];
    EXPECT_EQ(47.5, p.lat);
    EXPECT_EQ(-9.25, p.lon);
    EXPECT_EQ(100, p.x);
    EXPECT_EQ(200, p.y);
    EXPECT_EQ(3, p.line);
    EXPECT_EQ(47.25, list.points[1].lat);
    EXPECT_EQ(300.5, list.points[1].x);
    EXPECT_EQ(4, list.points[1].line);
    // The tab-separated third point, "-0.5" and "0.25E", shows a sign and a hemisphere letter each
    // read alone.
    EXPECT_EQ(-0.5, list.points[2].lat);
    EXPECT_EQ(0.25, list.points[2].lon);
    EXPECT_EQ(-2, list.points[2].x);

    // Each of the first eight lines has one fault and the ninth is good. Every fault is reported
    // in order as name:line. A field error quotes the field's name and text, then the angle or
    // pixel message.
    const std::string bad = "47 9 100\n"
                            "47 9 100 200 5\n"
                            "47,,9 100 200\n"
                            ", 47 9 100 200\n"
                            "47 9 100 200,\n"
                            "47 9.5N 100 200\n"
                            "47 9 1e2 200\n"
                            "47 9 100 abc\n"
                            "47 9 100 200\n";
    // One bad line fails the whole read even though the last line is valid.
    EXPECT_FALSE(read_point_list(bad, "b.txt", list, errors));
    const std::vector<std::string> expected = {
        "b.txt:1: expected 4 fields, LAT LON X Y, found 3",
        "b.txt:2: expected 4 fields, LAT LON X Y, found 5",
        "b.txt:3: an empty field between two commas",
        "b.txt:4: a comma before the first field",
        "b.txt:5: a comma after the last field",
        "b.txt:6: longitude '9.5N': N is a latitude's letter; a longitude takes E or W",
        "b.txt:7: X '1e2': not a pixel coordinate (use 1234 or 1234.5)",
        "b.txt:8: Y 'abc': not a pixel coordinate (use 1234 or 1234.5)",
    };
    EXPECT_EQ(expected, errors);

    // Carriage returns alone as line ends: named, not read as one long line.
    EXPECT_FALSE(read_point_list("47 9 100 200\r47 10 300 200\r", "mac.txt", list, errors));
    EXPECT_EQ(std::vector<std::string>{"mac.txt:1: a carriage return alone ends a line here (old "
                                       "Mac line ends): save the list with LF or CR LF line ends"},
              errors);

    // max_reported_errors + 5 lines of one field each, every one bad, to overflow the cap on
    // reported errors.
    std::string many;
    for (int i = 0; i < max_reported_errors + 5; ++i)
        many += "bad\n";
    EXPECT_FALSE(read_point_list(many, "c.txt", list, errors));
    // Only max_reported_errors messages are kept, plus one summary line counting the rest: here
    // the 5 left over.
    ASSERT_EQ(static_cast<std::size_t>(max_reported_errors) + 1, errors.size());
    EXPECT_EQ("c.txt: 5 more bad lines not shown", errors.back());
}

// The QGIS Georeferencer's file: columns by name, enable 0 skipped, Y
// negated and both pixels moved from the image corner to the first pixel's
// centre (a click in the middle of pixel 100, 200 is 100.5, -200.5).
TEST(LsqcalPointList, QgisPointsFile)
{
    const std::string wgs84 =
        "#CRS: GEOGCRS[\"WGS 84\",ENSEMBLE[\"World Geodetic System 1984 ensemble\","
        "MEMBER[\"World Geodetic System 1984 (G2139)\",ID[\"EPSG\",1309]],"
        "ELLIPSOID[\"WGS 84\",6378137,298.257223563,LENGTHUNIT[\"metre\",1]]],"
        "CS[ellipsoidal,2],AXIS[\"geodetic latitude (Lat)\",north,ORDER[1]],"
        "USAGE[SCOPE[\"Horizontal component of 3D system.\"],AREA[\"World.\"],"
        "BBOX[-90,-180,90,180]],ID[\"EPSG\",4326]]\n";
    // The row with enable 0 is skipped, so two points result. Their line numbers, 3 and 5, count
    // the CRS line and the header.
    const std::string rows = "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n"
                             "9.25,47.5,100.5,-200.5,1,0,0,0\n"
                             "10,48,1e3,-0.5,0,0,0,0\n"
                             "-9.5,-47.25,300,-400,1,0.1,0.2,0.3\n";
    point_list list;
    std::vector<std::string> errors;
    ASSERT_TRUE(read_point_list(wgs84 + rows, "map.points", list, errors)) << errors.at(0);
    EXPECT_EQ(point_format::qgis, list.format);
    ASSERT_EQ(2u, list.points.size());
    EXPECT_EQ(47.5, list.points[0].lat);
    EXPECT_EQ(9.25, list.points[0].lon);
    // sourceX 100.5 less half a pixel gives 100; sourceY -200.5 negated, less half a pixel, gives
    // 200.
    EXPECT_EQ(100, list.points[0].x);
    EXPECT_EQ(200, list.points[0].y);
    EXPECT_EQ(3, list.points[0].line);
    // mapY becomes the latitude and mapX the longitude: -47.25 and -9.5 here.
    EXPECT_EQ(-47.25, list.points[1].lat);
    // The third row's corner values 300 and -400 become 299.5 and 399.5.
    EXPECT_EQ(299.5, list.points[1].x);
    EXPECT_EQ(399.5, list.points[1].y);
    EXPECT_EQ(5, list.points[1].line);

    // Without a CRS line the numbers are taken as EPSG:4326; other column
    // orders and the older names pixelX, pixelY are read too.
    ASSERT_TRUE(read_point_list("enable,pixelY,pixelX,mapY,mapX\n1,-10.5,20.5,48,9\n", "o.points",
                                list, errors));
    // Columns are found by name in any order: pixelX 20.5 gives 20, pixelY -10.5 gives 10, mapY 48
    // the latitude.
    EXPECT_EQ(point_format::qgis, list.format);
    EXPECT_EQ(20, list.points.at(0).x);
    EXPECT_EQ(10, list.points.at(0).y);
    EXPECT_EQ(48, list.points.at(0).lat);

    const struct {
        std::string text;
        std::string error;
    } refused[] = {
        {"#CRS: PROJCRS[\"ETRS89 / UTM zone 32N\",BASEGEOGCRS[\"ETRS89\",ID[\"EPSG\",4258]],"
         "ID[\"EPSG\",25832]]\n" + rows,
         "p.points:1: the map coordinates are in \"ETRS89 / UTM zone 32N\" (EPSG:25832), not in "
         "geographic WGS 84 (EPSG:4326): set the Georeferencer's target CRS to EPSG:4326 and save "
         "the points again"},
        {"mapX,mapY,sourceX,sourceY,enable\n4316373.37,3385976.07,3899,-1161,1\n",
         "p.points:2: mapY '3385976.07' is not a latitude (-90 to 90): the map coordinates must "
         "be WGS 84 degrees"},
        {"mapX,mapY,sourceY,enable\n9,48,-1,1\n",
         "p.points:1: the header has no column sourceX (expected mapX,mapY,sourceX,sourceY,enable,...)"},
        {"mapX,mapY,sourceX,sourceY,enable\n9,48,1,-1,yes\n",
         "p.points:2: enable 'yes': expected 1 or 0"},
        {"mapX,mapY,sourceX,sourceY,enable\n9,48,nan,-1,1\n",
         "p.points:2: sourceX 'nan': not a number"},
        {"mapX,mapY,sourceX,sourceY,enable\n9,48,1\n",
         "p.points:2: expected at least 5 comma-separated fields, found 3"},
        // Rows counted downward: every pixel above the image.
        {"mapX,mapY,sourceX,sourceY,enable\n9,48,100.5,1100.5,1\n10,48,1100.5,1100.5,1\n"
         "9,49,100.5,100.5,1\n",
         "p.points: every sourceY is above 0, so every pixel would lie above the image: QGIS "
         "stores image rows as negative numbers (row 100 as -100.5); were the rows counted "
         "downward by another program?"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(read_point_list(c.text, "p.points", list, errors));
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(c.error, errors[0]);
    }
}

// An empty CRS, codes with surrounding blanks, and WKT1 or WKT2 geographic WGS 84 texts are
// accepted. The description holds the quoted name, plus "AUTHORITY:code" when an ID or AUTHORITY
// is given, and is empty for the bare accepted forms. Another datum, a Cartesian GEODCRS, a
// projected code and unreadable text are refused; unreadable text is quoted back.
TEST(LsqcalPointList, GeographicWgs84Crs)
{
    const struct {
        const char* crs;
        bool accepted;
        const char* description;
    } cases[] = {
        {"", true, ""},
        {" EPSG:4326 ", true, ""},
        {"OGC:CRS84", true, ""},
        {"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,"
         "AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],AUTHORITY[\"EPSG\",\"4326\"]]",
         true, "\"WGS 84\" (EPSG:4326)"},
        {"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]]]", true,
         "\"WGS 84\""},
        {"GEOGCRS[\"WGS 84 (CRS84)\",DATUM[\"World Geodetic System 1984\"],ID[\"OGC\",\"CRS84\"]]",
         true, "\"WGS 84 (CRS84)\" (OGC:CRS84)"},
        {"GEOGCRS[\"ETRS89\",DATUM[\"European Terrestrial Reference System 1989\"],ID[\"EPSG\",4258]]",
         false, "\"ETRS89\" (EPSG:4258)"},
        {"GEODCRS[\"WGS 84\",DATUM[\"World Geodetic System 1984\"],CS[Cartesian,3]]", false,
         "\"WGS 84\""},
        {"EPSG:3857", false, "EPSG:3857"},
        {"<b>GEOGCRS</b>[", false, "a CRS text lsqcal cannot read (<b>GEOGCRS</b>[)"},
        {"LOCAL", false, "LOCAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crs);
        // "unset" tells apart a description left unwritten from one set to empty. Every row
        // expects a written value, so the function must assign description on each path.
        std::string description = "unset";
        EXPECT_EQ(c.accepted, is_geographic_wgs84(c.crs, description));
        EXPECT_EQ(c.description, description);
    }
}

}  // namespace

}  // namespace velorin
