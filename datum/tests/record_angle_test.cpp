/*
 * Tests read_record_angle, the reader of one angle field of a record, through a helper that hands
 * it a field followed by a comma. One table lists accepted texts with the decimal degrees each
 * must give, to within 1e-13. Another lists refused texts with the fault each must report. For
 * every refused text the caller's value must stay as it was. The cases cover decimal degrees,
 * colon and mark notations, hemisphere letters before or after the number, decimal commas, the
 * range limits, and overlong fractions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "record_angle.h"

namespace velorin {

namespace {

// Reads text as a field followed by a comma, from a padded copy (the
// reader may load 8 bytes at a time up to the field's end).
angle_fault read(const std::string& text, coordinate which, bool comma_is_point, double& value)
{
    // The zeroed buffer gives defined bytes past the field for loads that run beyond its end;
    // every case text here is far shorter than 256 bytes.
    char padded[256] = {};
    std::memcpy(padded, text.data(), text.size());
    // The comma stands where a separator follows the field in a record, while the end pointer
    // passed below excludes it.
    padded[text.size()] = ',';
    return read_record_angle(padded, padded + text.size(), which, comma_is_point, value);
}

// Each text must read without fault. For example, "48:07:30" gives 48 + 7/60 + 30/3600 = 48.125,
// and "10:30:36" gives 10 + 0.5 + 0.01 = 10.51.
TEST(RecordAngle, AcceptedForms)
{
    const struct {
        const char* text;
        coordinate which;
        bool comma_is_point;
        double value;
    } cases[] = {
        {"48.1", coordinate::latitude, false, 48.1},
        {"-3.25", coordinate::longitude, false, -3.25},
        {"+7", coordinate::longitude, false, 7.0},
        {".5", coordinate::latitude, false, 0.5},
        {"12.", coordinate::latitude, false, 12.0},
        {"48:30", coordinate::latitude, false, 48.5},
        {"48:07:30", coordinate::latitude, false, 48.125},
        {"-0:30", coordinate::longitude, false, -0.5},  // the sign is the whole angle's
        {"10:30:36", coordinate::longitude, false, 10.51},
        {"48:7.5", coordinate::latitude, false, 48.125},  // the last number has a fraction
        {"48\xc2\xb0" "30'N", coordinate::latitude, false, 48.5},
        {"48\xc2\xb0 7' 30\" S", coordinate::latitude, false, -48.125},
        {"48\xb0" "30'", coordinate::latitude, false, 48.5},        // Latin-1 degree sign
        {"48\xa1" "30'0.00\"", coordinate::latitude, false, 48.5},  // the console's
        {"11\xc2\xb0" "35\xe2\x80\xb2" "24\xe2\x80\xb3" "E", coordinate::longitude, false,
         11.59},
        {"11\xc2\xb0" "35'24''", coordinate::longitude, false, 11.59},
        {"48\xc2\xb0" "30", coordinate::latitude, false, 48.5},  // the last mark left out
        {"3.5W", coordinate::longitude, false, -3.5},
        {"3.5 w", coordinate::longitude, false, -3.5},
        {"S 33.9", coordinate::latitude, false, -33.9},
        {"n48", coordinate::latitude, false, 48.0},
        {"47,5", coordinate::latitude, true, 47.5},
        {"90", coordinate::latitude, false, 90.0},
        {"-90", coordinate::latitude, false, -90.0},
        {"180", coordinate::longitude, false, 180.0},
        {"-180", coordinate::longitude, false, -180.0},
        {"89:59:59.9999", coordinate::latitude, false, 89.999999972222222},
        // More digits than the quick road takes: strtod's value.
        {"48.1234567890123456789012", coordinate::latitude, false, 48.1234567890123456789012},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // -999 lies outside every valid angle, so a read that reports no fault without storing its
        // value fails the comparison below.
        double value = -999;
        // ASSERT leaves the whole test at the first fault, so the remaining cases are not tried.
        ASSERT_EQ(angle_fault::none, read(c.text, c.which, c.comma_is_point, value));
        EXPECT_NEAR(c.value, value, 1e-13);
    }
}

// minutes_or_seconds, wrong_hemisphere and out_of_range are reported only for texts whose syntax
// is otherwise accepted; every other malformed text gives not_an_angle.
TEST(RecordAngle, RefusedForms)
{
    const struct {
        const char* text;
        coordinate which;
        bool comma_is_point;
        angle_fault fault;
    } cases[] = {
        {"", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48.1x", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48;", coordinate::latitude, false, angle_fault::not_an_angle},
        {"47,5", coordinate::latitude, false, angle_fault::not_an_angle},  // comma-separated
        {"4.8e1", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48 30", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48.5:30", coordinate::latitude, false, angle_fault::not_an_angle},
        {"47,5:30", coordinate::latitude, true, angle_fault::not_an_angle},
        {"48:30:10:5", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48:", coordinate::latitude, false, angle_fault::not_an_angle},
        {"-48N", coordinate::latitude, false, angle_fault::not_an_angle},
        {"+48N", coordinate::latitude, false, angle_fault::not_an_angle},
        {"N48S", coordinate::latitude, false, angle_fault::not_an_angle},
        {"N-48", coordinate::latitude, false, angle_fault::not_an_angle},
        {"--5", coordinate::latitude, false, angle_fault::not_an_angle},
        {"N", coordinate::latitude, false, angle_fault::not_an_angle},
        {".", coordinate::latitude, false, angle_fault::not_an_angle},
        {"nan", coordinate::latitude, false, angle_fault::not_an_angle},
        {"inf", coordinate::longitude, false, angle_fault::not_an_angle},
        {"0x10", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48'30\xc2\xb0", coordinate::latitude, false, angle_fault::not_an_angle},  // marks out of order
        {"48\xc2\xb0" "30:10", coordinate::latitude, false, angle_fault::not_an_angle},
        {"48:60", coordinate::latitude, false, angle_fault::minutes_or_seconds},
        {"48:30:60", coordinate::latitude, false, angle_fault::minutes_or_seconds},
        {"48E", coordinate::latitude, false, angle_fault::wrong_hemisphere},
        {"11N", coordinate::longitude, false, angle_fault::wrong_hemisphere},
        {"90.000001", coordinate::latitude, false, angle_fault::out_of_range},
        {"90:0:1", coordinate::latitude, false, angle_fault::out_of_range},
        {"91S", coordinate::latitude, false, angle_fault::out_of_range},
        {"180.5", coordinate::longitude, false, angle_fault::out_of_range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -999;
        EXPECT_EQ(c.fault, read(c.text, c.which, c.comma_is_point, value));
        // A refused field must leave the caller's value untouched, so a failed record cannot carry
        // a partly computed angle.
        EXPECT_EQ(-999, value);
    }
}

}  // namespace

}  // namespace velorin
