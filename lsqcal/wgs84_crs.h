// Recognising geographic WGS 84 in the CRS line of a QGIS point file.
#pragma once

#include <string>
#include <string_view>

namespace velorin {

// Whether the CRS text of a "#CRS:" line names geographic WGS 84: "EPSG:4326",
// "OGC:CRS84", or a WKT whose top element is a geographic CRS (GEOGCRS,
// GEOGCS, GEODCRS, GEOGRAPHICCRS) identified as EPSG 4326 or OGC CRS84, or,
// without an identifier, named "WGS 84". An empty text counts as absent and
// is accepted. description gets a short name of the CRS for a message
// ("\"ETRS89 / UTM zone 32N\" (EPSG:25832)").
bool is_geographic_wgs84(std::string_view crs, std::string& description);

}  // namespace velorin
