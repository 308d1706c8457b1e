/*
 * Builds the output texts from a calibration or from a list of control points. Every number goes
 * through exact_decimal, so it is written in fixed notation and reads back to the same double.
 * vrt_text, points_text and gcp_list_text all walk the same point list in its order, while the
 * world file and the .prj take the block's coefficients and the WGS84 WKT as they are.
 */
#include "export_formats.h"

#include <charconv>

#include "xml_text.h"

namespace velorin {

const char wgs84_wkt[] =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,"
    "AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],"
    "AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]";

namespace {

// Longest fixed text of a double: 309 integer digits of DBL_MAX, or the
// 1074 decimals of the smallest subnormal, with sign and point.
constexpr std::size_t longest_fixed = 1100;

}  // namespace

std::string exact_decimal(double value)
{
    // The buffer is sized by longest_fixed so that any finite double fits in fixed notation;
    // result.ptr marks the end of the digits written.
    char text[longest_fixed];
    // Adding 0.0 turns a negative zero into a positive one.
    auto result = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

std::string world_file_text(const calibration& c)
{
    // The order is the world file's A, D, B, E, C, F: the x and y steps per pixel to the right,
    // then the steps per line down, then the centre of the top left pixel.
    const double lines[6] = {c.c_long[1], c.c_lat[2], c.c_long[2],
                             c.c_lat[1],  c.c_long[0], c.c_lat[0]};
    std::string text;
    for (double value : lines)
        text += exact_decimal(value) + "\n";
    return text;
}

std::string prj_text()
{
    return std::string(wgs84_wkt) + "\n";
}

std::string vrt_text(const vrt_source& source,
                     const std::vector<ground_control_point>& points)
{
    std::string width = std::to_string(source.width), height = std::to_string(source.height);
    std::string text = "<VRTDataset rasterXSize=\"" + width + "\" rasterYSize=\"" + height +
                       "\">\n";
    // EPSG:4326 orders latitude first; GCP X is longitude and Y latitude,
    // so the first axis of the CRS is data axis 2.
    text += "  <GCPList Projection=\"EPSG:4326\" dataAxisToSRSAxisMapping=\"2,1\">\n";
    // GCP ids count from 1 in the order of the points, which is rows from the top, each from the
    // left.
    int id = 0;
    for (const ground_control_point& p : points)
        text += "    <GCP Id=\"" + std::to_string(++id) + "\" Pixel=\"" + exact_decimal(p.pixel) +
                "\" Line=\"" + exact_decimal(p.line) + "\" X=\"" + exact_decimal(p.longitude) +
                "\" Y=\"" + exact_decimal(p.latitude) + "\"/>\n";
    text += "  </GCPList>\n";
    // The source and destination rectangles are both the whole image, so each band copies the
    // image at its own size.
    std::string rect = "xOff=\"0\" yOff=\"0\" xSize=\"" + width + "\" ySize=\"" + height + "\"";
    // The reference is escaped once and reused in every band's SimpleSource; relativeToVRT tells
    // GDAL whether to resolve it against the VRT's folder.
    std::string file = "      <SourceFilename relativeToVRT=\"" +
                       std::string(source.relative ? "1" : "0") + "\">" +
                       tooling::xml_escaped(source.reference) + "</SourceFilename>\n";
    // Bands are numbered from 1, as VRT band and SourceBand count them; band k of the VRT reads
    // band k of the image.
    for (std::size_t band = 1; band <= source.bands.colours.size(); ++band) {
        band_colour colour = source.bands.colours[band - 1];
        text += "  <VRTRasterBand dataType=\"" + std::string(source.bands.data_type) +
                "\" band=\"" + std::to_string(band) + "\">\n";
        text += "    <ColorInterp>" + std::string(band_colour_name(colour)) + "</ColorInterp>\n";
        // Only a palette band carries a ColorTable, with one Entry per palette entry in order and
        // c1 to c4 as red, green, blue and alpha.
        if (colour == band_colour::palette) {
            text += "    <ColorTable>\n";
            for (const palette_entry& e : source.bands.palette)
                text += "      <Entry c1=\"" + std::to_string(e.red) + "\" c2=\"" +
                        std::to_string(e.green) + "\" c3=\"" + std::to_string(e.blue) +
                        "\" c4=\"" + std::to_string(e.alpha) + "\"/>\n";
            text += "    </ColorTable>\n";
        }
        text += "    <SimpleSource>\n" + file;
        text += "      <SourceBand>" + std::to_string(band) + "</SourceBand>\n";
        text += "      <SrcRect " + rect + "/>\n";
        text += "      <DstRect " + rect + "/>\n";
        text += "    </SimpleSource>\n";
        text += "  </VRTRasterBand>\n";
    }
    text += "</VRTDataset>\n";
    return text;
}

std::string points_text(const std::vector<ground_control_point>& points)
{
    std::string text = "#CRS: " + std::string(wgs84_wkt) + "\n";
    text += "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
    for (const ground_control_point& p : points)
        text += exact_decimal(p.longitude) + "," + exact_decimal(p.latitude) + "," +
                exact_decimal(p.pixel) + "," + exact_decimal(-p.line) + ",1,0,0,0\n";
    return text;
}

std::string gcp_list_text(const std::vector<ground_control_point>& points)
{
    std::string text;
    for (const ground_control_point& p : points)
        text += "-gcp " + exact_decimal(p.pixel) + " " + exact_decimal(p.line) + " " +
                exact_decimal(p.longitude) + " " + exact_decimal(p.latitude) + "\n";
    return text;
}

}  // namespace velorin
